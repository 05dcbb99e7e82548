#include "shared/services/ui/modalboxwatch.h"

#include "tests/support/guiapplication.h"

#include <QDialog>

#include <gtest/gtest.h>

#include <string>

namespace {

// A box of the program's own stays open while one probe after another runs ('p' = the main
// program was seen, '.' = a miss); the result reads 'o' while the box is open after a tick, 'x'
// once it was closed.
std::string boxAfterEachTick(const std::string& probes) {
    QDialog box;
    box.setModal(true);
    box.show();
    EXPECT_EQ(QApplication::activeModalWidget(), &box);
    size_t next = 0;
    ModalBoxWatch watch(MainProgramWatch([&] { return probes[next++] == 'p'; }));
    std::string open;
    for (size_t tick = 0; tick < probes.size(); ++tick) {
        if (box.isVisible())
            watch.tick();
        open += box.isVisible() ? 'o' : 'x';
    }
    box.hide();
    return open;
}

// A box closes under the tolerance of the program's own watch: a probe that fails now and then
// (a slow network share) must not close a question the user is answering.
TEST(ModalBoxWatch, TheFifthMissInARowClosesTheOpenBox) {
    guiApplication();
    struct Case {
        const char* what;
        std::string probes;
        std::string open;
    };
    const Case cases[] = {
        {"the main program runs", "pppppp", "oooooo"},
        {"four misses keep the box", "....pp", "oooooo"},
        {"the fifth miss closes it", "p.....", "ooooox"},
        {"one sighting starts the count over", "....p.....", "ooooooooox"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(boxAfterEachTick(c.probes), c.open);
    }
}

} // namespace
