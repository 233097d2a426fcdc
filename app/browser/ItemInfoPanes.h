#pragma once
// The small panes around the editor pages that show the current item whatever its type: its
// name above the pages (398), its properties (399) and its group and instance (400) under
// "Resource" > "Item", the package header under "Resource" > "File" (624), and the empty
// default list of the plugin pages (394). The name, group and instance the user types go
// straight into the current item, which is marked modified, and its row in the item list is
// redrawn; they are also where the item list's edits in place of those cells land.

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/layout/PaneView.h"

class ListWindowTarget;
class PackItemTemp;
class QLineEdit;
class QMenu;

namespace platform {
class MessageTarget;
}

namespace app {

class ReportList;

// The title pane (398): the name edit, registered as IDW_ITEM_NAME_EDIT.
class ItemViewTitle : public QWidget, public PaneView {
    Q_OBJECT
public:
    static constexpr int kNameLimit = 63;

    explicit ItemViewTitle(PackItemTemp& current, QWidget* parent = nullptr);
    ~ItemViewTitle() override;

    QLineEdit* NameEdit() const { return m_edit; }
    const std::string& Name() const { return m_name; }

    platform::LRESULT HandleMessage(platform::Message& message) override;

private:
    void ShowName(std::string name);
    void OnNameChange();
    // The name's bytes become the item's name.
    void TakeName(std::string name);

    PackItemTemp& m_current;
    std::string m_name;
    QLineEdit* m_edit;
    std::shared_ptr<platform::MessageTarget> m_editTarget;
};

// The property pane (399): the current item's twelve property rows.
class ItemResourceView : public QWidget, public PaneView {
    Q_OBJECT
public:
    explicit ItemResourceView(const PackItemTemp& current, QWidget* parent = nullptr);

    ReportList* List() const { return m_list; }

    platform::LRESULT HandleMessage(platform::Message& message) override;

private:
    const PackItemTemp& m_current;
    ReportList* m_list;
};

// The resource editor (400): the group and instance edits, registered as IDW_GROUP_EDIT and
// IDW_INSTANCE_EDIT.
class ResourceEdit : public QWidget, public PaneView {
    Q_OBJECT
public:
    static constexpr int kFieldLimit = 10;

    explicit ResourceEdit(PackItemTemp& current, QWidget* parent = nullptr);
    ~ResourceEdit() override;

    QLineEdit* GroupEdit() const { return m_groupEdit; }
    QLineEdit* InstanceEdit() const { return m_instanceEdit; }
    std::uint32_t Group() const { return m_group; }
    std::uint32_t Instance() const { return m_instance; }

    platform::LRESULT HandleMessage(platform::Message& message) override;

private:
    void ShowFields(std::uint32_t group, std::uint32_t instance);
    void OnGroupChange();
    void OnInstanceChange();

    PackItemTemp& m_current;
    std::uint32_t m_group = 0;
    std::uint32_t m_instance = 0;
    QLineEdit* m_groupEdit;
    QLineEdit* m_instanceEdit;
    std::vector<std::shared_ptr<platform::MessageTarget>> m_editTargets;
};

// The package header pane (624): the rows of the last package load, registered as
// IDW_FILE_HEADER_LIST.
class ResourceFileView : public QWidget, public PaneView {
    Q_OBJECT
public:
    explicit ResourceFileView(QWidget* parent = nullptr);
    ~ResourceFileView() override;

    ReportList* List() const { return m_list; }
    void FillHeader(const std::vector<std::pair<std::string, std::string>>& rows);

    platform::LRESULT HandleMessage(platform::Message& message) override;

private:
    ReportList* m_list;
    std::shared_ptr<platform::MessageTarget> m_listTarget;
};

// The default list (394): four columns that nothing fills, registered as IDW_DEFAULT_LIST_CTRL.
// A click names the cell on the status line; its popup saves the list.
class ItemView : public QWidget, public PaneView {
    Q_OBJECT
public:
    explicit ItemView(QWidget* parent = nullptr);
    ~ItemView() override;

    ReportList* List() const { return m_list; }
    // The popup of a right click ("Save List"), whose commands go to the main frame.
    void SetContextMenu(QMenu* menu) { m_contextMenu = menu; }
    // Makes this list the one that "Save List" takes.
    void RegisterAsPrintingList();

    platform::LRESULT HandleMessage(platform::Message& message) override;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:

    ReportList* m_list;
    QPointer<QMenu> m_contextMenu;
    std::shared_ptr<platform::MessageTarget> m_ownTarget;
    std::shared_ptr<ListWindowTarget> m_registered;
};

} // namespace app
