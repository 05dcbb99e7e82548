/*
 * Builds the SQL texts that differ between Oracle, PostgreSQL and SQLite, the last of which has no
 * sequences and gets a one-row counter table in their place. Table names are pasted in as
 * identifiers, which cannot be bound, so they must have passed isTableName; the sample's values
 * and the mixer id go through placeholders.
 */
#include "apps/custif/sqldialect.h"

namespace {

// The order is a contract: readBatch stores column k under key k, and the sample import takes
// value 0 as CHAR_ID.
const QString batchColumns = QStringLiteral("CHAR_ID, DVK_CHAR_NR, AUF_NR, PROD_ID, PROD_VERSION, "
                                            "PROD_ALTERNATIVE, PROD_NAME, DATUM_AENDERUNG");

} // namespace

// An unknown driver leaves dialect as it was; only the false result tells the caller.
bool SqlDialect::forDriver(const QString& driver, SqlDialect& dialect) {
    if (driver == u"QOCI" || driver == u"QODBC")
        dialect = SqlDialect(Kind::Oracle);
    else if (driver == u"QPSQL")
        dialect = SqlDialect(Kind::PostgreSql);
    else if (driver == u"QSQLITE")
        dialect = SqlDialect(Kind::Sqlite);
    else
        return false;
    return true;
}

QString SqlDialect::sequenceName(const QString& inTable) {
    // The sequence lives in the table's schema: LAB.SAMPLES gives LAB.LRP_SEQUENCE, SAMPLES gives
    // LRP_SEQUENCE.
    const qsizetype dot = inTable.indexOf(u'.');
    const QString schema = dot < 0 ? QString() : inTable.left(dot + 1);
    return schema + QStringLiteral("LRP_SEQUENCE");
}

QStringList SqlDialect::createSequence(const QString& inTable) const {
    const QString name = sequenceName(inTable);
    if (m_kind == Kind::Sqlite)
        return {QStringLiteral("CREATE TABLE %1 (NEXTVAL INTEGER NOT NULL)").arg(name),
                QStringLiteral("INSERT INTO %1 (NEXTVAL) VALUES (0)").arg(name)};
    return {QStringLiteral("CREATE SEQUENCE %1 INCREMENT BY 1 START WITH 1").arg(name)};
}

QString SqlDialect::ping() const {
    return m_kind == Kind::Oracle ? QStringLiteral("SELECT 1 FROM DUAL")
                                  : QStringLiteral("SELECT 1");
}

QString SqlDialect::selectBatch(const QString& outTable) const {
    return QStringLiteral("SELECT %1 FROM %2 WHERE MISCHER_ID = ?").arg(batchColumns, outTable);
}

// An empty list means that the insert statement draws the number itself.
QStringList SqlDialect::nextValue(const QString& inTable) const {
    if (m_kind != Kind::Sqlite)
        return {};
    const QString name = sequenceName(inTable);
    return {QStringLiteral("UPDATE %1 SET NEXTVAL = NEXTVAL + 1").arg(name),
            QStringLiteral("SELECT NEXTVAL FROM %1").arg(name)};
}

QString SqlDialect::insertSample(const QString& inTable) const {
    QString probeId;
    QString arrived;
    switch (m_kind) {
    case Kind::Oracle:
        probeId = sequenceName(inTable) + QStringLiteral(".NEXTVAL");
        arrived = QStringLiteral("TO_DATE(?, 'YYYY-MM-DD HH24:MI:SS')");
        break;
    case Kind::PostgreSql:
        // An unquoted name in this text is folded to lower case as in CREATE SEQUENCE, so both
        // mean the same sequence.
        probeId = QStringLiteral("nextval('%1')").arg(sequenceName(inTable));
        arrived = QStringLiteral("CAST(? AS TIMESTAMP)");
        break;
    case Kind::Sqlite:
        probeId = QStringLiteral("?");
        arrived = QStringLiteral("?");
        break;
    }
    return QStringLiteral("INSERT INTO %1 (PROBE_ID, MISCHER_ID, CHAR_ID, STATUS, PROBE_AM, "
                          "EMPFAERNGER_AM, QUITT_PLS, RFID_ID) VALUES (%2, ?, ?, 20, ?, %3, 0, ?)")
        .arg(inTable, probeId, arrived);
}

// The layout must match the TO_DATE mask in insertSample; hh without an AM/PM mark counts to 23,
// and no time zone is written.
QString SqlDialect::wallClockText(const QDateTime& time) {
    return time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}
