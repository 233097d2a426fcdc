#pragma once
// The editor panes that show one resource as a whole: the GLOB's semi-global group name (715),
// a CPF property set or XML resource as a read-only tree grid (717), the seven GUIDs of an OBJD
// (722), the entries of a CLST directory as text (909) and an image resource (396).

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "app/editors/RecordListModel.h"
#include "app/layout/PaneView.h"

class PackItem;
class PackItemTemp;
class PackNodeCPF;
class PackNodeGLOB;
class PackNodeXML;
class QComboBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QTreeView;

namespace platform {
class MessageTarget;
class SuperGrid;
}

namespace app {

// The GLOB page (715): the name typed or chosen is written into the item at once.
class PluginGlobForm : public QWidget, public PaneView {
    Q_OBJECT
public:
    PluginGlobForm(PackItemTemp& current, PackNodeGLOB& decoder, QWidget* parent = nullptr);

    QLineEdit* NameEdit() const { return m_name; }
    QLineEdit* GroupIdEdit() const { return m_groupId; }
    QComboBox* GroupCombo() const { return m_groups; }
    QPushButton* ApplyButton() const { return m_apply; }

    platform::LRESULT HandleMessage(platform::Message& message) override;

private:
    void ShowName();
    void WriteTypedName(const QString& text);
    void WriteName(const std::string& name);

    PackItemTemp& m_current;
    PackNodeGLOB& m_decoder;
    QLineEdit* m_name;
    QLineEdit* m_groupId;
    QComboBox* m_groups;
    QPushButton* m_apply;
};

// The XML page (717): the tree grid of a CPF, an XML or a facial-structure item.
class PluginXMLForm : public QWidget, public PaneView {
    Q_OBJECT
public:
    PluginXMLForm(PackItemTemp& current, PackNodeCPF& cpf, PackNodeXML& xml,
                  std::function<void(PackItem*)> setFacialItem, QWidget* parent = nullptr);
    ~PluginXMLForm() override;

    QTreeView* Tree() const { return m_tree; }
    QStandardItemModel* Rows() const { return m_rows; }
    QMenu* ContextMenu() const { return m_menu; }
    // The role under which a cell keeps its drop-down choices (a string list).
    static constexpr int kChoicesRole = Qt::UserRole + 1;
    // The role under which column 0 keeps the row's kind (a group or a value).
    static constexpr int kKindRole = Qt::UserRole + 2;

    platform::LRESULT HandleMessage(platform::Message& message) override;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void ShowGrid(const platform::SuperGrid& grid);

    PackItemTemp& m_current;
    PackNodeCPF& m_cpf;
    PackNodeXML& m_xml;
    std::function<void(PackItem*)> m_setFacialItem;
    QTreeView* m_tree;
    QStandardItemModel* m_rows;
    QMenu* m_menu;
    CountClaimNotice m_claim;
    std::shared_ptr<platform::MessageTarget> m_treeTarget;
};

// The OBJD page's "GUID" tab (722): each GUID typed is written into the item at once.
class PluginOBJD : public QWidget, public PaneView {
    Q_OBJECT
public:
    static constexpr int kGuidCount = 7;

    explicit PluginOBJD(PackItemTemp& current, QWidget* parent = nullptr);

    QLineEdit* GuidEdit(int index) const { return m_edits[static_cast<std::size_t>(index)]; }
    std::uint32_t Guid(int index) const { return m_guids[static_cast<std::size_t>(index)]; }

    platform::LRESULT HandleMessage(platform::Message& message) override;

private:
    void OnGuidChange(int index);

    PackItemTemp& m_current;
    std::array<QLineEdit*, kGuidCount> m_edits{};
    std::array<std::uint32_t, kGuidCount> m_guids{};
};

// The CLST page (909): one line per entry of the compression directory.
class PluginCLST : public QWidget, public PaneView {
    Q_OBJECT
public:
    explicit PluginCLST(PackItemTemp& current, QWidget* parent = nullptr);
    ~PluginCLST() override;

    QPlainTextEdit* TextEdit() const { return m_edit; }
    const std::string& Text() const { return m_text; }

    platform::LRESULT HandleMessage(platform::Message& message) override;

private:
    PackItemTemp& m_current;
    QPlainTextEdit* m_edit;
    std::string m_text;
    CountClaimNotice m_claim;
    std::shared_ptr<platform::MessageTarget> m_editTarget;
};

// Whether the type is one the image page draws.
bool IsImageType(std::uint32_t type);
// The image an item of that type holds (a 64-byte block comes before the picture in
// 0x424D505F items); null when there is none that can be read.
QImage DecodeItemImage(std::uint32_t type, std::span<const std::uint8_t> data);

// The IMG page (396): the current image, stretched to the picture frame.
class PluginImgForm : public QWidget, public PaneView {
    Q_OBJECT
public:
    explicit PluginImgForm(const PackItemTemp& current, QWidget* parent = nullptr);

    const QImage& Image() const { return m_image; }
    // Where the image is drawn.
    QRect PictureFrame() const;

    platform::LRESULT HandleMessage(platform::Message& message) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void DrawItemImage();

    const PackItemTemp& m_current;
    // Decoded once per item shown, then drawn at every paint.
    QImage m_image;
    // The status line shows why the last picture could not be drawn.
    bool m_toldProblem = false;
};

} // namespace app
