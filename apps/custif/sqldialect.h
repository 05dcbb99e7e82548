#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The statements DravikIF runs, in the form of each database it may meet. Table names are
// checked identifiers (custifconfig::isTableName) and go in as such; every value is bound.
//
// The sample numbers come from the sequence LRP_SEQUENCE, which lives beside the in table (in
// its schema when the name carries one). Oracle and PostgreSQL have sequences; SQLite has none,
// so there it is a table of one row that is counted up inside the insert's transaction.
//
// A date-time goes to the database as the plant PC's wall-clock time, bound as text and turned
// into a date-time without zone by the statement itself. A date-time value would not do: Qt's
// PostgreSQL driver sends it as a UTC instant, which the server turns back into a wall-clock time
// in the session's zone (the server's unless the client sets one), so a server in another zone
// stores a shifted time; Oracle's driver sends an offset along; SQLite has no zones at all. The
// text carries nothing to convert, whatever the zone of the server or of the session.
class SqlDialect {
  public:
    enum class Kind { Oracle, PostgreSql, Sqlite };

    // Oracle for "QOCI" and "QODBC" (Oracle's ODBC driver), PostgreSQL for "QPSQL", SQLite for
    // "QSQLITE"; nothing else is known.
    static bool forDriver(const QString& driver, SqlDialect& dialect);
    explicit SqlDialect(Kind kind = Kind::Oracle) : m_kind(kind) {}

    Kind kind() const { return m_kind; }

    // The sequence's name for an in table: "LRP_SEQUENCE", schema-qualified like the table.
    static QString sequenceName(const QString& inTable);

    // Statements that create the sequence; an error from them means it exists already (or
    // cannot be made, which the first insert then reports).
    QStringList createSequence(const QString& inTable) const;
    // A statement that needs a live server to answer.
    QString ping() const;
    // The eight batch columns of one mixer; one parameter: the mixer id.
    QString selectBatch(const QString& outTable) const;
    // SQLite only: statements that take the next number inside the transaction (the last
    // one returns it); empty where the insert takes it itself.
    QStringList nextValue(const QString& inTable) const;
    // The insert of one sample. Parameters in order: [PROBE_ID where nextValue() is not empty,]
    // MISCHER_ID, CHAR_ID, PROBE_AM, EMPFAERNGER_AM (as wallClockText), RFID_ID. STATUS and
    // QUITT_PLS are fixed.
    QString insertSample(const QString& inTable) const;

    // A local date-time as the text a date-time parameter takes: "yyyy-MM-dd hh:mm:ss", to the
    // second like the plant's own times. SQLite stores it as it is, in the form of its own date
    // functions.
    static QString wallClockText(const QDateTime& time);

  private:
    Kind m_kind;
};
