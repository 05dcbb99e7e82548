#pragma once

#include "apps/custif/connectionsettings.h"
#include "apps/custif/sqldialect.h"
#include "shared/plant/exchangefiles.h"

#include <QDateTime>
#include <QString>

// The customer's database as DravikIF uses it: one Qt Sql connection of its own, the batch
// select and the sample insert. A failed statement is told apart by asking the server a trivial
// question afterwards: when that fails too, the connection is gone (an open handle does not
// prove the server is still there) and it is closed, so that the caller reconnects.
class CustomerDatabase {
  public:
    enum class Outcome {
        Done,
        ConnectionLost, // retry once connected again
        Refused,        // the database or the values refused it; retrying would not help
    };

    struct BatchRead {
        Outcome outcome = Outcome::Done;
        exchangefiles::BatchValues values; // empty texts: no row, or NULL
        QString error;
    };

    struct Sample {
        QString mixerId;
        QString charId;    // a number as text
        QString sampledAt; // PROBE_AM as the bottle list holds it
        QDateTime arrived; // EMPFAERNGER_AM
        QString bottle;    // RFID_ID is "RFID-" + this
    };

    CustomerDatabase(const ConnectionSettings& settings, const QString& outTable,
                     const QString& inTable);
    ~CustomerDatabase();
    CustomerDatabase(const CustomerDatabase&) = delete;
    CustomerDatabase& operator=(const CustomerDatabase&) = delete;

    // Opens the connection; false with the reason in error() (the driver missing, the server
    // refusing the login or not there).
    bool open();
    bool isOpen() const;
    void close();
    const QString& error() const { return m_error; }

    // Creates LRP_SEQUENCE; an error (it exists already) is ignored.
    void createSequence();

    BatchRead readBatch(const QString& mixerId);
    // Inserts and commits one sample row.
    Outcome insertSample(const Sample& sample, QString& error);

  private:
    Outcome failure(const QString& what, QString& error);

    ConnectionSettings m_settings;
    QString m_outTable;
    QString m_inTable;
    SqlDialect m_dialect;
    bool m_knownDriver = false;
    QString m_connectionName;
    QString m_error;
};
