/*
 * Loads the numbered texts of one language from a binary table and hands them out by number. A
 * load copies the texts in use, lays the file's records of the wanted code over them and publishes
 * the result through an atomic pointer that gettext reads. The language directory's table is tried
 * first, then the program folder's copy. Directories must be set before a load, since setting them
 * reads nothing; until a load succeeds, the earlier texts stay in use.
 */
#include "shared/services/language.h"

#include "platform/programfolder.h"
#include "platform/zvpath.h"
#include "shared/model/langrecord.h"
#include "shared/services/windows1252.h"

#include <QDebug>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

const QString languageFileName = QStringLiteral("zv20language.zvw");

// Read in slices of one language's worth of records: one read per slice instead of one per
// record, and a file of any size never has to fit in memory at once.
constexpr qint64 recordsPerRead = languageTextCount;

constexpr int lastText = TLanguage::textCount - 1;

} // namespace

LanguageRecordFields readLanguageRecord(const langrecord& record) {
    LanguageRecordFields fields;
    // A number of 5000 becomes 2047, so the result can index a text table without another check.
    fields.number = std::min<int>(record.textnr, lastText);
    fields.language = std::min<int>(record.language, languageCount - 1);
    // strnlen stops at the end of the array, so a location without a terminator is not read past
    // its last byte.
    fields.location = windows1252::toUnicode(QByteArrayView(
        record.location, qsizetype(strnlen(record.location, std::size(record.location)))));
    fields.testvalue = record.testvalue;
    // The last unit is sacrificed so that the text always ends.
    const std::size_t units = std::size(record.text) - 1;
    std::size_t length = 0;
    while (length < units && record.text[length] != 0)
        ++length;
    fields.text = QString::fromUtf16(record.text, qsizetype(length));
    return fields;
}

TLanguage::TLanguage() : m_programFolder(programFolder()) {
    // An empty table is published first, so gettext has something to index before any language is
    // loaded.
    m_tables.push_back(std::make_unique<const TextTable>());
    m_texts.store(m_tables.back().get(), std::memory_order_release);
}

TLanguage::~TLanguage() = default;

TLanguage& TLanguage::instance() {
    static TLanguage language;
    return language;
}

void TLanguage::setlangdir(const QString& directory) {
    m_directory = directory;
    m_loaded = false;
}

void TLanguage::setProgramFolder(const QString& directory) { m_programFolder = directory; }

// The code returned is the selected one even when its load failed; isloaded tells the difference.
uint8_t TLanguage::setlanguage(int code) {
    const int index = choiceIndex(code);
    selectchoice(index < 0 ? 0 : index);
    loadlanguage(m_language);
    return m_language;
}

// The code counts for this load only, as m_language is changed by selectchoice alone. A failed
// load leaves m_loaded false and the published texts as they were.
void TLanguage::loadlanguage(uint8_t code) {
    m_loaded = false;
    const TextTable& current = *m_texts.load(std::memory_order_acquire);
    const QString local = zvpath::join(m_directory, languageFileName);
    QString fault;
    std::unique_ptr<TextTable> table = readTable(local, code, current, fault);
    if (table) {
        // A good read forgets the last fault, so the same fault is told again if it comes back
        // later.
        m_toldFault.clear();
    } else {
        const QString spare = zvpath::join(m_programFolder, languageFileName);
        QString spareFault;
        // When both folders are the same, the file is not read a second time: table stays null and
        // the load ends with the notice below.
        if (QDir::cleanPath(spare) != QDir::cleanPath(local))
            table = readTable(spare, code, current, spareFault);
        if (!table) {
            notify(QStringLiteral("No language-file available!"));
            return;
        }
        notifyOnce(QStringLiteral("The language table %1 %2; the copy in the program folder is "
                                  "used instead.")
                       .arg(QDir::toNativeSeparators(local), fault));
    }

    // The vector owns the table before readers can see it. When the vector grows, only the
    // pointers move, so references into older tables stay valid.
    m_tables.push_back(std::move(table));
    m_texts.store(m_tables.back().get(), std::memory_order_release);
    m_loaded = true;
}

std::unique_ptr<TLanguage::TextTable>
TLanguage::readTable(const QString& path, uint8_t code, const TextTable& current, QString& fault) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fault = QStringLiteral("cannot be opened (%1)").arg(file.errorString());
        return nullptr;
    }
    // A table cut short or overwritten with something else would give garbled or empty texts.
    const qint64 size = file.size();
    if (size == 0) {
        fault = QStringLiteral("is empty");
        return nullptr;
    }
    if (size % qint64(sizeof(langrecord)) != 0) {
        fault = QStringLiteral("holds %1 bytes, no whole number of %2-byte records")
                    .arg(size)
                    .arg(sizeof(langrecord));
        return nullptr;
    }

    // Starting from the current texts means that a number the file lacks keeps its earlier text,
    // perhaps of another language, instead of going blank.
    auto table = std::make_unique<TextTable>(current);
    const qint64 recordCount = size / qint64(sizeof(langrecord));
    qint64 found = 0;
    QByteArray slice;
    for (qint64 done = 0; done < recordCount;) {
        const qint64 wanted = std::min(recordsPerRead, recordCount - done);
        slice = file.read(wanted * qint64(sizeof(langrecord)));
        const qint64 got = slice.size() / qint64(sizeof(langrecord));
        if (got == 0)
            break; // the file shrank while we read it: what is left is what it holds
        for (qint64 i = 0; i < got; ++i) {
            langrecord record;
            std::memcpy(&record, slice.constData() + i * qint64(sizeof(langrecord)),
                        sizeof(langrecord));
            // The code is compared as stored, before clamping; otherwise a record of language 40
            // would pass for language 31.
            if (record.language != code)
                continue;
            const LanguageRecordFields fields = readLanguageRecord(record);
            (*table)[std::size_t(fields.number)] = fields.text;
            ++found;
        }
        done += got;
    }
    // A failed read also ends the loop early, so it is told apart from a shrunken file here, and
    // the partly filled table is dropped.
    if (file.error() != QFileDevice::NoError) {
        fault = QStringLiteral("cannot be read (%1)").arg(file.errorString());
        return nullptr;
    }
    if (found == 0) {
        fault = QStringLiteral("holds no text of language %1").arg(code);
        return nullptr;
    }
    return table;
}

// The reference stays valid as long as this object, because no load removes a table. For -1 the
// index becomes 4294967295, which fails the range check and gives entry 2047.
const QString& TLanguage::gettext(int number) const {
    const unsigned index = static_cast<unsigned>(number); // negative numbers become large
    return (*m_texts.load(std::memory_order_acquire))[index < textCount ? index : lastText];
}

uint8_t TLanguage::getlanguage() const { return m_language; }

bool TLanguage::isloaded() const { return m_loaded; }

int TLanguage::choiceIndex(int code) {
    for (std::size_t i = 0; i < languageChoices.size(); ++i)
        if (languageChoices[i].code == code)
            return int(i);
    return -1;
}

int TLanguage::choiceindex() const {
    const int index = choiceIndex(m_language);
    return index < 0 ? 0 : index;
}

// Changes the code but not the texts, which follow with the next loadlanguage.
void TLanguage::selectchoice(int index) {
    if (index < 0 || index >= int(languageChoices.size()))
        index = 0;
    m_language = languageChoices[std::size_t(index)].code;
}

void TLanguage::clearloaded() { m_loaded = false; }

void TLanguage::setNoticeHandler(std::function<void(const QString&)> handler) {
    m_notice = std::move(handler);
}

void TLanguage::notify(const QString& text) const {
    if (m_notice)
        m_notice(text);
    else
        qWarning().noquote() << text;
}

// Only the last fault is remembered: faults A, A, B, A are told as A, B, A.
void TLanguage::notifyOnce(const QString& text) {
    if (text == m_toldFault)
        return;
    m_toldFault = text;
    notify(text);
}
