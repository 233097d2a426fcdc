#pragma once
// The converter's and the calculator's rules as plain classes: the converter's fields are
// texts, and each change of an input field recomputes the others from that field's text as
// typed; the calculator is a four-operation engine whose second "=" in a row is a notice.

#include <cstdint>
#include <string>

namespace app {

struct ConvertorFields {
    std::string signedText = "0";
    std::string unsignedText = "0";
    std::string hexText = "0";
    std::string binText = "0";
    std::string octalText = "0";
    std::string asciiText = "0";
    std::string constInstance = "0000";
    std::string constIndex = "00";
    std::string constWord = "0000";
    std::string groupName;
    std::string groupId = "0";
    std::string typeName;
    std::string typeId = "0";
    bool operator==(const ConvertorFields&) const = default;

    // One per input field; each reads its own field and writes the ones it feeds.
    void OnSignedChange();
    void OnHexChange();
    void OnConstChange();
    void OnWordChange();
    void OnGroupNameChange();
    void OnTypeNameChange();
    void OnTypeIdChange();
};

// The number of a text of any length, read as the fields read it: a value past the range
// gives the nearest end (never an error).
std::int64_t ReadSigned64(std::string_view text);
std::uint64_t ReadHex64(std::string_view text);

class CalculatorEngine {
public:
    enum class Key { Digit, Add, Subtract, Multiply, Divide, Equals, Clear };

    // digit: 0 to 9 for Key::Digit. True when the key was a second "=" in a row.
    bool Press(Key key, int digit = 0);
    double Value() const { return m_value; }
    void SetValue(double value);
    void ClearDisplay();
    // A printf format for the value, as "%0.f".
    void SetDisplayFormat(std::string format) { m_format = std::move(format); }
    const std::string& Display() const { return m_display; }

private:
    double Entry() const;
    void Apply();

    std::string m_format = "%0.f";
    std::string m_display;
    std::string m_entry;   // digits typed since the last operation
    double m_value = 0;    // the value shown when nothing is being typed
    double m_left = 0;     // the first operand of the pending operation
    Key m_pending = Key::Equals;
    Key m_last = Key::Clear;
    bool m_error = false;
};

} // namespace app
