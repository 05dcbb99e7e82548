#pragma once

#include "shared/link/comport.h"

#include <QString>

#include <array>

class IniDocument;

// The device path of each serial port number. Section [ComPorts] of "ZV2X.ini" maps a port to a
// device with the keys COM1 to COM255, for example COM3=/dev/ttyUSB0; a port without a key (or
// with an empty value) is /dev/ttyS<n-1>, the Linux name of the n-th serial port.
//
// Every program that opens a serial port resolves its number here and nowhere else.
class SerialPortNames {
  public:
    // Every port at its default.
    SerialPortNames();
    // The ports of a loaded "ZV2X.ini". A path that is not a full path is refused with a warning
    // (it would depend on the current directory): that port has no path then.
    explicit SerialPortNames(const IniDocument& settings);

    // Empty for port 0 (no line) and for a refused path.
    QString path(ComPort port) const;

  private:
    std::array<QString, 256> m_paths;
};

// The device path of the port, from "ZV2X.ini" in the local data directory (a missing file
// gives every port its default); empty when localdir is empty, the port has no path, or the
// file exists but cannot be read (then also a warning).
QString serialPortPath(const QString& localdir, ComPort port);
