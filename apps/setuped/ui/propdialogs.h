#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// What the property form asks beyond the value prompt: a colour, a picture file, and the note
// after a floor picture was saved. The form answers with Qt's dialogs; tests answer from a script.
class PropDialogs {
  public:
    virtual ~PropDialogs() = default;
    // The chosen colour (0x00BBGGRR), nothing when cancelled.
    virtual std::optional<uint32_t> askcolour() = 0;
    // The chosen bitmap file, empty when cancelled.
    virtual QString askpicture() = 0;
    virtual void notify(const QString& text) = 0;
};
