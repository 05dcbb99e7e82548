// plantsim: simulated central controls on pseudo-terminals, for tests of the gateway and of the
// programs behind it.
//
// Usage: plantsim [--lines <n>] [--line-file <file>] [--zone <line>=<zone>]... [--script <file>]
//                 [--fast <n>]
//
// --fast n plays the waits of scripts n times faster (a scenario's day in less time).
//
// At start it prints "LINE <n> <device path>" for every line (and writes the same lines to the
// line file, for a test to put into [ComPorts] of ZV2X.ini), then "READY". Each line the PC
// writes is printed as "RX <line> <text without CR>".
//
// Commands on stdin, one a line, each answered with "OK" or "ERROR <reason>":
//   echo <line> on|off                 echo what the PC writes (on at start)
//   echo <line> delay <ms>             echo after a pause
//   echo <line> drop <k>               lose every k-th echo (0 loses none)
//   echo <line> via <line>|own         echo on another line
//   silent <line> on|off               neither echo nor answer
//   zone <line> <zone>                 the zone the line's central control stands for
//   blockreply <code>                  the reply to the PC's block starts (17 accepts)
//   block <line> <zone> <sender> <kind code> <hex data>
//                                      send a block to the PC
//   download <line> <kind code> <zone> <sender> <hex data>
//                                      one more block for the PC's download request of that kind
//   script <file>                      play a script file
//   quit                               end
// Any other line is a script step (line, wait, hex, telegram, garbage; see simscript.h), played
// after the steps given before it; "line" stays selected for the steps that follow.
//
// The program ends on quit, at the end of stdin, and on SIGTERM, SIGINT or SIGHUP.

#include "tests/plantsim/plantsim.h"

#include <QByteArrayList>
#include <QString>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <poll.h>
#include <unistd.h>

namespace {

std::mutex outputMutex;
int signalPipe[2] = {-1, -1};

void say(const QByteArray& text) {
    std::lock_guard lock(outputMutex);
    std::fwrite(text.constData(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
}

std::optional<int> number(const QByteArray& text) {
    bool ok = false;
    const int value = text.startsWith("0x") ? text.mid(2).toInt(&ok, 16) : text.toInt(&ok, 10);
    return ok && value >= 0 ? std::optional<int>(value) : std::nullopt;
}

std::optional<uint8_t> byteValue(const QByteArray& text) {
    const std::optional<int> value = number(text);
    return value && *value <= 255 ? std::optional<uint8_t>(static_cast<uint8_t>(*value))
                                  : std::nullopt;
}

std::optional<bool> onOff(const QByteArray& text) {
    if (text == "on")
        return true;
    if (text == "off")
        return false;
    return std::nullopt;
}

// A block from words: zone, sender, kind code, hex data.
std::optional<SimBlock> blockFrom(const QByteArray& zone, const QByteArray& sender,
                                  const QByteArray& kind, const QByteArray& hex) {
    const auto z = byteValue(zone), s = byteValue(sender), k = byteValue(kind);
    const QByteArray data = QByteArray::fromHex(hex);
    if (!z || !s || !k || data.toHex().toUpper() != hex.toUpper())
        return std::nullopt;
    return SimBlock{*z, *s, *k, data};
}

class Commands {
  public:
    explicit Commands(PlantSim& plant) : m_plant(plant) {}

    // Empty when done, else the reason it failed.
    QString run(const QByteArray& command) {
        const QByteArrayList w = command.simplified().split(' ');
        try {
            if (w[0] == "echo" && (w.size() == 3 || w.size() == 4))
                return echo(w);
            if (w[0] == "silent" && w.size() == 3)
                return silent(w);
            if (w[0] == "zone" && w.size() == 3)
                return zone(w);
            if (w[0] == "blockreply" && w.size() == 2)
                return blockReply(w);
            if (w[0] == "block" && w.size() == 6)
                return block(w);
            if (w[0] == "download" && w.size() == 6)
                return download(w);
            if (w[0] == "script" && w.size() == 2)
                return script(w);
        } catch (const std::out_of_range&) {
            return QStringLiteral("no such line");
        }
        QString error;
        m_plant.playScript(command, &error);
        return error;
    }

  private:
    QString echo(const QByteArrayList& w) {
        const std::optional<int> line = number(w[1]);
        if (!line)
            return badNumber(w[1]);
        EchoSetting setting = m_echo[*line];
        if (w.size() == 3) {
            const std::optional<bool> on = onOff(w[2]);
            if (!on)
                return QStringLiteral("echo wants on or off");
            setting.enabled = *on;
        } else if (w[2] == "via" && w[3] == "own") {
            setting.viaLine = -1;
        } else {
            const std::optional<int> value = number(w[3]);
            if (!value)
                return badNumber(w[3]);
            if (w[2] == "delay")
                setting.delay = std::chrono::milliseconds(*value);
            else if (w[2] == "drop")
                setting.dropEvery = *value;
            else if (w[2] == "via")
                setting.viaLine = *value;
            else
                return QStringLiteral("echo wants on, off, delay, drop or via");
        }
        m_plant.setEcho(*line, setting);
        m_echo[*line] = setting;
        return {};
    }

    QString silent(const QByteArrayList& w) {
        const std::optional<int> line = number(w[1]);
        const std::optional<bool> on = onOff(w[2]);
        if (!line || !on)
            return QStringLiteral("silent wants a line and on or off");
        m_plant.setSilent(*line, *on);
        return {};
    }

    QString zone(const QByteArrayList& w) {
        const std::optional<int> line = number(w[1]);
        const std::optional<uint8_t> zone = byteValue(w[2]);
        if (!line || !zone)
            return QStringLiteral("zone wants a line and a zone");
        m_plant.setLineZone(*line, *zone);
        return {};
    }

    QString blockReply(const QByteArrayList& w) {
        const std::optional<uint8_t> code = byteValue(w[1]);
        if (!code)
            return badNumber(w[1]);
        m_plant.setBlockStartReply(*code);
        return {};
    }

    QString block(const QByteArrayList& w) {
        const std::optional<int> line = number(w[1]);
        const std::optional<SimBlock> block = blockFrom(w[2], w[3], w[4], w[5]);
        if (!line || !block)
            return QStringLiteral("block wants line, zone, sender, kind code and hex data");
        m_plant.sendBlock(*line, *block);
        return {};
    }

    QString download(const QByteArrayList& w) {
        const std::optional<int> line = number(w[1]);
        const std::optional<uint8_t> kind = byteValue(w[2]);
        const std::optional<SimBlock> block = blockFrom(w[3], w[4], w[2], w[5]);
        if (!line || !kind || !block)
            return QStringLiteral("download wants line, kind code, zone, sender and hex data");
        QList<SimBlock>& blocks = m_downloads[{*line, *kind}];
        blocks.append(*block);
        m_plant.setDownloadBlocks(*line, *kind, blocks);
        return {};
    }

    QString script(const QByteArrayList& w) {
        QString error;
        m_plant.playScriptFile(QString::fromLocal8Bit(w[1]), &error);
        return error;
    }

    static QString badNumber(const QByteArray& text) {
        return QStringLiteral("not a number: %1").arg(QString::fromLatin1(text));
    }

    PlantSim& m_plant;
    std::map<int, EchoSetting> m_echo;
    std::map<std::pair<int, uint8_t>, QList<SimBlock>> m_downloads;
};

struct Options {
    int lines = 1;
    QString lineFile;
    QString script;
    std::map<int, uint8_t> zones;
    int waitDivisor = 1;
};

std::optional<Options> parseOptions(int argc, char** argv) {
    Options options;
    for (int k = 1; k < argc; ++k) {
        const QByteArray arg = argv[k];
        if (k + 1 >= argc)
            return std::nullopt;
        const QByteArray value = argv[++k];
        if (arg == "--lines") {
            const std::optional<int> n = number(value);
            if (!n || *n < 1 || *n > 16)
                return std::nullopt;
            options.lines = *n;
        } else if (arg == "--line-file") {
            options.lineFile = QString::fromLocal8Bit(value);
        } else if (arg == "--fast") {
            const std::optional<int> n = number(value);
            if (!n || *n < 1)
                return std::nullopt;
            options.waitDivisor = *n;
        } else if (arg == "--script") {
            options.script = QString::fromLocal8Bit(value);
        } else if (arg == "--zone") {
            const QByteArrayList parts = value.split('=');
            const std::optional<int> line = parts.size() == 2 ? number(parts[0]) : std::nullopt;
            const std::optional<uint8_t> zone =
                parts.size() == 2 ? byteValue(parts[1]) : std::nullopt;
            if (!line || !zone)
                return std::nullopt;
            options.zones[*line] = *zone;
        } else {
            return std::nullopt;
        }
    }
    return options;
}

// Reads stdin commands until quit, end of input or a signal.
void serve(Commands& commands) {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signalPipe[0], POLLIN, 0}};
    QByteArray pending;
    for (;;) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents & POLLIN)
            return;
        if ((fds[0].revents & (POLLIN | POLLHUP)) == 0)
            continue;
        char buffer[4096];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0)
            return;
        pending.append(buffer, n);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QByteArray command = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (command.isEmpty())
                continue;
            if (command == "quit")
                return;
            const QString error = commands.run(command);
            say(error.isEmpty() ? QByteArray("OK") : "ERROR " + error.toLocal8Bit());
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = parseOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: plantsim [--lines <1-16>] [--line-file <file>] "
                             "[--zone <line>=<zone>]... [--script <file>] [--fast <n>]\n");
        return 2;
    }
    if (pipe2(signalPipe, O_NONBLOCK | O_CLOEXEC) != 0)
        return 1;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);

    try {
        PlantSim plant(options->lines);
        for (const auto& [line, zone] : options->zones)
            plant.setLineZone(line, zone);
        plant.setWaitDivisor(options->waitDivisor);
        plant.setObserver([](const SimReceived& r) {
            QByteArray text = r.text;
            if (text.endsWith('\r'))
                text.chop(1);
            say("RX " + QByteArray::number(r.line) + ' ' + text);
        });
        say(plant.lineList().trimmed());
        if (!options->lineFile.isEmpty() && !plant.writeLineList(options->lineFile)) {
            std::fprintf(stderr, "plantsim: cannot write %s\n", qPrintable(options->lineFile));
            return 1;
        }
        QString error;
        if (!options->script.isEmpty() && !plant.playScriptFile(options->script, &error)) {
            std::fprintf(stderr, "plantsim: %s\n", qPrintable(error));
            return 1;
        }
        say("READY");
        Commands commands(plant);
        serve(commands);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "plantsim: %s\n", e.what());
        return 1;
    }
    return 0;
}
