#pragma once

#include "shared/model/langrecord.h"
#include "shared/services/language.h"
#include "tests/support/testdatadir.h"

#include <QByteArray>
#include <QString>

#include <cstring>

// Loads a language 0 in which text n reads "T<n>", so a test sees which number was asked for.
inline void loadNumberedTestLanguage() {
    TestDataDir dir;
    QByteArray table;
    for (int number = 0; number < languageTextCount; ++number) {
        langrecord record{};
        record.textnr = static_cast<uint16_t>(number);
        const QString text = QStringLiteral("T%1").arg(number);
        std::memcpy(record.text, text.utf16(), sizeof(char16_t) * text.size());
        table.append(reinterpret_cast<const char*>(&record), sizeof record);
    }
    dir.writeFile(QStringLiteral("lang/zv20language.zvw"), table);
    TLanguage::instance().setlangdir(dir.root() + QStringLiteral("lang/"));
    TLanguage::instance().loadlanguage(0);
}
