#pragma once

#include "apps/setuped/devicecache.h"
#include "apps/setuped/usersgrid.h"
#include "platform/zvpath.h"
#include "shared/link/setupuserrecord.h"
#include "shared/link/systemsetupfile.h"
#include "shared/link/zvsetup.h"
#include "shared/services/formini.h"
#include "shared/services/language.h"
#include "tests/setuped/plantfiles.h"
#include "tests/support/testdatadir.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// The small plant of the window tests with users in its setup file, loaded as the setup editor
// loads them: the users in memory, the device cache from the file, the grid filled.
class UsersPlant : public ::testing::Test {
  public:
    // A valid, active user with a destination and a name; every other field as for nothing
    // chosen.
    static user someone(uint16_t n, int32_t dest, const char16_t* name) {
        user u = setupfile::defaultuser(n);
        u.dest = dest;
        u.name = name;
        u.valid = true;
        u.aktiv = true;
        return u;
    }

  protected:
    void SetUp() override {
        language.setlangdir(QStringLiteral(ZELVA_PROGRAM_FOLDER));
        language.loadlanguage(0);
        TFormIni::setfilename(zvpath::join(data.localDir(), QStringLiteral("ZV20SetupEd.ini")));
        saveSmallPlant(data.dataDir(), language);
    }

    void writeusers(const std::vector<user>& users) {
        ASSERT_TRUE(SystemSetupFile::edit(data.dataDir(), [&](IniDocument& setup) {
            for (const user& u : users)
                setupfile::writeuser(setup, u);
        }));
    }
    void load() {
        setup = std::make_unique<TSetup>(data.dataDir(), language);
        setup->loadsetup();
        grid = std::make_unique<UsersGrid>(*setup, cache, language, [this] { loadcache(); });
        grid->fill();
    }
    void loadcache() {
        SystemSetupFile file(data.dataDir());
        file.opensetup();
        cache.LoadDeviceCache(file.document());
    }
    // The user as the setup file holds it now.
    user stored(uint16_t n) const {
        SystemSetupFile file(data.dataDir());
        file.opensetup();
        user u = setupfile::defaultuser(n);
        setupfile::readuser(file.document(), u);
        return u;
    }
    QString cell(int n, int column) const { return grid->row(n)[static_cast<size_t>(column)].text; }
    bool checked(int n, int column) const {
        return grid->row(n)[static_cast<size_t>(column)].checked;
    }

    TestDataDir data;
    TLanguage language;
    DeviceCache cache;
    std::unique_ptr<TSetup> setup;
    std::unique_ptr<UsersGrid> grid;
};
