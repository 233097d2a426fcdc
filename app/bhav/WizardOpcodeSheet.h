#pragma once
// The opcode chooser ("Wizard: Opcode"): a sheet of four pages, each a list of ids and names —
// the primitives, the global trees, the semi-global trees of the current item's semi-global
// group and the private trees of its group as its package file holds them. OK writes the id of
// the first selected row of the page in front, and its name when asked, to where the caller
// points. A page fills its list when it is first shown, so that a page never looked at never
// opens the package file.

#include <QDialog>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "app/bhav/OpcodeRows.h"
#include "app/widgets/OpcodeChooser.h"

class QShowEvent;
class QTabWidget;
class QTreeWidget;

namespace app {

class WizardOpcodePage : public QWidget {
    Q_OBJECT
public:
    // listId: the id of the page's list control.
    explicit WizardOpcodePage(int listId, QWidget* parent = nullptr);

    QTreeWidget* List() const { return m_list; }
    bool IsFilled() const { return m_filled; }

protected:
    virtual std::vector<OpcodeRow> Rows() const = 0;
    void showEvent(QShowEvent* event) override;

private:
    void Fill();

    QTreeWidget* m_list;
    bool m_filled = false;
};

class WizardOpcodePrim final : public WizardOpcodePage {
    Q_OBJECT
public:
    explicit WizardOpcodePrim(QWidget* parent = nullptr) : WizardOpcodePage(643, parent) {}

protected:
    std::vector<OpcodeRow> Rows() const override { return PrimitiveOpcodeRows(); }
};

class WizardOpcodeGlob final : public WizardOpcodePage {
    Q_OBJECT
public:
    explicit WizardOpcodeGlob(QWidget* parent = nullptr) : WizardOpcodePage(642, parent) {}

protected:
    std::vector<OpcodeRow> Rows() const override { return GlobalOpcodeRows(); }
};

class WizardOpcodeSemi final : public WizardOpcodePage {
    Q_OBJECT
public:
    explicit WizardOpcodeSemi(QWidget* parent = nullptr) : WizardOpcodePage(645, parent) {}
    std::uint32_t m_dwSemiGroup = 0; // the semi-global group of the current item

protected:
    std::vector<OpcodeRow> Rows() const override { return SemiGlobalOpcodeRows(m_dwSemiGroup); }
};

class WizardOpcodePriv final : public WizardOpcodePage {
    Q_OBJECT
public:
    explicit WizardOpcodePriv(QWidget* parent = nullptr) : WizardOpcodePage(644, parent) {}
    std::uint32_t m_dwGroup = 0;     // the group of the current item
    std::string m_strPackagePath;    // the current item's package file

protected:
    std::vector<OpcodeRow> Rows() const override { return PrivateOpcodeRows(m_dwGroup, m_strPackagePath); }
};

class WizardOpcodeSheet : public QDialog {
    Q_OBJECT
public:
    enum Page : int { PagePrim, PageGlob, PageSemi, PagePriv, PageCount };

    // Opens on the primitive page.
    explicit WizardOpcodeSheet(const std::string& caption, QWidget* parent = nullptr);

    // Where OK writes the chosen id (none: OK writes nothing) and, when set, its name.
    std::uint16_t* m_pOpcode = nullptr;
    std::string* m_pszName = nullptr;

    WizardOpcodePrim* Prim() const { return m_prim; }
    WizardOpcodeGlob* Glob() const { return m_glob; }
    WizardOpcodeSemi* Semi() const { return m_semi; }
    WizardOpcodePriv* Priv() const { return m_priv; }
    WizardOpcodePage* PageAt(int page) const;
    QTabWidget* Tabs() const { return m_tabs; }

    // OK: writes the first selected row of the page in front, if any, and ends the sheet with
    // OK either way. Whether it wrote is kept for the caller.
    void OnBnClickedOk();
    bool Written() const { return m_written; }

    // The sheet set up for the request, run modally; what the user chose.
    static OpcodeChoice Run(const OpcodeRequest& request);

private:
    QTabWidget* m_tabs;
    WizardOpcodePrim* m_prim;
    WizardOpcodeGlob* m_glob;
    WizardOpcodeSemi* m_semi;
    WizardOpcodePriv* m_priv;
    bool m_written = false;
};

// Makes the instruction editor's and the OBJf editor's choosers open this sheet.
void InstallOpcodeChooser();

} // namespace app
