#pragma once

#include "shared/link/linklogreader.h"
#include "tests/support/logtestrecords.h"

// Tests of the plant link's log reader, each with its own reader on the test's data folder.
class LinkLogTest : public logtest::LogTest {
  protected:
    LinkLogReader reader() const {
        LinkLogReader log;
        log.init(dir.dataDir());
        return log;
    }
};
