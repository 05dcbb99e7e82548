#pragma once

#include <QString>

// What the main program asked of the gateway through its control file.
struct ControlRequests {
    bool popup = false; // show the front window
    bool close = false; // end the gateway
};

// The control file "ZV20Bivex.ini" in the local data directory, section [popup]: the main
// program sets popup=True or close=True, the gateway resets a key to False when it acts on it.
// Both sides change the file under its lock with an atomic save (IniDocument::update), so a
// request written while the gateway resets another is never lost. The same file holds the
// gateway's window placements, which stay as they are.
class ControlFile {
  public:
    static constexpr char16_t fileName[] = u"ZV20Bivex.ini";
    static constexpr char16_t section[] = u"popup";
    static constexpr char16_t popupKey[] = u"popup";
    static constexpr char16_t closeKey[] = u"close";

    explicit ControlFile(const QString& localdir);

    const QString& path() const { return m_path; }

    // At start: an old close request must not end the new gateway. False (with a warning) when
    // the file could not be written.
    bool resetclose();
    // One control tick: the requests that are set now, each reset to False in the file. The file
    // is only read as long as nothing is asked, so the ticks leave it alone; the reset runs under
    // the lock on what the file holds then. A request that could not be reset is still returned
    // (and reported): the main program asked for it.
    ControlRequests take();
    // Requests that were returned although their reset failed.
    uint64_t failedResets() const { return m_failedResets; }

  private:
    QString m_path;
    uint64_t m_failedResets = 0;
};
