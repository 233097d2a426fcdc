#pragma once
// The "Convertor" tab's panes — the number converter (390), the calculator (119) whose second
// "=" sends its result into the converter, the bits pane (713) — and the "Log" tab's pane (720).

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

#include "app/editors/ConvertorModel.h"
#include "app/layout/PaneView.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace app {

class Convertor : public QWidget, public PaneView {
    Q_OBJECT
public:
    // The fields in the order of ConvertorFields.
    enum Field { Signed, Unsigned, Hex, Bin, Octal, Ascii, ConstInstance, ConstIndex, ConstWord, GroupName, GroupId,
                 TypeName, TypeId, kFieldCount };

    explicit Convertor(QWidget* parent = nullptr);

    QLineEdit* Edit(Field field) const { return m_edits[field]; }
    const ConvertorFields& Fields() const { return m_fields; }
    // The calculator's result: it becomes the Signed text, and every number field follows.
    void TakeSignedText(const std::string& text);

    platform::LRESULT HandleMessage(platform::Message&) override { return 0; }

private:
    void ReadFields();
    // Every field shows its text; the field being typed in keeps what was typed (and its cursor).
    void WriteFields(QLineEdit* typing);
    void OnEdited(Field field);

    ConvertorFields m_fields;
    std::array<QLineEdit*, kFieldCount> m_edits{};
};

// The calculator control: digits, the four operations, clear and "=".
class CalculatorWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kControlId = 630;

    explicit CalculatorWidget(QWidget* parent = nullptr);

    CalculatorEngine& Engine() { return m_engine; }
    void Press(CalculatorEngine::Key key, int digit = 0);
    QPushButton* Button(const QString& text) const;
    // The notice for a second "=" in a row, when switched on.
    void SetParentNotice(std::function<void(int controlId)> notice) { m_notice = std::move(notice); }
    void SetNotifyParent(bool on) { m_notify = on; }
    void SetDisplayFormat(const std::string& format) { m_engine.SetDisplayFormat(format); }
    void SetValue(double value);
    double Value() const { return m_engine.Value(); }
    void ClearDisplay();
    void SetDisplayTextColour(const QColor& colour);
    QString DisplayText() const;

private:
    void ShowDisplay();

    CalculatorEngine m_engine;
    QLineEdit* m_display;
    std::function<void(int)> m_notice;
    bool m_notify = false;
};

class CalcCtrlForm : public QWidget, public PaneView {
    Q_OBJECT
public:
    // convertor: where a result goes; none leaves results unused.
    explicit CalcCtrlForm(std::function<Convertor*()> convertor, QWidget* parent = nullptr);

    CalculatorWidget* Calculator() const { return m_calculator; }
    platform::LRESULT HandleMessage(platform::Message& message) override;

private:
    void OnCalcResult(int controlId);

    CalculatorWidget* m_calculator;
    std::function<Convertor*()> m_convertor;
};

class CalcForm : public QWidget, public PaneView {
    Q_OBJECT
public:
    explicit CalcForm(QWidget* parent = nullptr);

    // 0 is Bit7, 7 is Bit0.
    QCheckBox* Bit(int index) const { return m_bits[static_cast<std::size_t>(index)]; }
    QLineEdit* BinEdit() const { return m_bin; }
    QLineEdit* DecimalEdit() const { return m_decimal; }
    QLineEdit* HexEdit() const { return m_hexa; }
    platform::LRESULT HandleMessage(platform::Message&) override { return 0; }

private:
    void OnBitChange();

    std::array<QCheckBox*, 8> m_bits{};
    QLineEdit* m_bin;
    QLineEdit* m_decimal;
    QLineEdit* m_hexa;
};

// The log: each line is added at the end as it comes, with its own line break.
class LogViewer : public QWidget, public PaneView {
    Q_OBJECT
public:
    explicit LogViewer(QWidget* parent = nullptr);
    QPlainTextEdit* LogEdit() const { return m_edit; }
    platform::LRESULT HandleMessage(platform::Message& message) override;

private:
    QPlainTextEdit* m_edit;
};

} // namespace app
