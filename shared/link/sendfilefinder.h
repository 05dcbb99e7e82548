#pragma once

#include "shared/model/resultcodes.h"

#include <QString>

#include <cstdint>

enum class SendFindMode : uint8_t {
    First = 0,
    Next = 3, // the send file after the one the last search settled on
    Last = 4, // the newest, which writers append to
};

// Settles on a send file in "CAN-Data" of a shared data folder by name order, and remembers the
// name it settled on so that Next can step on from it. Each search is one pass over the unsorted
// listing. One instance belongs to one thread, or to an owner that serialises its calls.
class SendFileFinder {
  public:
    // An empty data folder stands for the current directory.
    explicit SendFileFinder(const QString& dataFolder);

    // Done, NotFound, or FolderMissing when "CAN-Data" is not there. path becomes the full path of
    // the name the search settled on; when it found nothing, that is the newest send file (or the
    // folder alone when there is none). FolderMissing leaves the remembered name and sets path to
    // the folder "CAN-Data" itself.
    ZvResult findsendcan(SendFindMode mode, QString& path);

  private:
    QString m_folder;
    QString m_current;
};
