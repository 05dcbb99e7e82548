#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <vector>

// The writers of the main program that report whether their writes into the shared data folder
// land; up to eight.
enum class DataFolderWriter : uint8_t {
    History = 0,     // the event processing's writes into the master history
    StatusFiles = 1, // the server start's reset of the status files and display images
};

// Whether the shared data folder takes the main program's writes, as each writer last found it
// (a full disk, a share gone read-only). The folder counts as writable while no writer's last
// report was a refusal; the watchers are told each change of that, so a window can show it until
// the writes land again. Each writer reports after its writes, on the thread that owns this.
class DataFolderWrites {
  public:
    using Watcher = std::function<void(bool writable)>;

    // writer's writes landed (true) or were refused (false).
    void report(DataFolderWriter writer, bool landed);
    bool writable() const { return m_refused.none(); }
    bool refused(DataFolderWriter writer) const { return m_refused.test(index(writer)); }

    void watch(Watcher watcher) { m_watchers.push_back(std::move(watcher)); }

  private:
    static std::size_t index(DataFolderWriter writer) { return static_cast<std::size_t>(writer); }

    std::bitset<8> m_refused;
    std::vector<Watcher> m_watchers;
};
