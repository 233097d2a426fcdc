#pragma once
// What "Save List" needs of a list pane: its rows and columns as texts and the id it is
// registered under. The pane registered as the printing list implements it beside its
// message target, so the command finds the list through the window registry.

#include <memory>
#include <string>

#include "platform/MessageTarget.h"

class ListSource {
public:
    virtual ~ListSource() = default;
    virtual int RowCount() const = 0;
    virtual int ColumnCount() const = 0;
    // Empty for a row or a column the list does not have.
    virtual std::string CellText(int row, int column) const = 0;
    virtual int ListId() const = 0;
};

// A list pane as the registry holds it: its messages go to its own target, its rows to the
// pane. Both belong to the pane, which keeps this alive while it is registered.
class ListWindowTarget final : public platform::MessageTarget, public ListSource {
public:
    ListWindowTarget(std::shared_ptr<platform::MessageTarget> target, const ListSource& list)
        : m_target(std::move(target)), m_list(list)
    {
    }
    bool Exists() const override { return m_target->Exists(); }
    bool Post(platform::Message message) override { return m_target->Post(std::move(message)); }
    platform::LRESULT Send(platform::Message& message) override { return m_target->Send(message); }
    int RowCount() const override { return m_list.RowCount(); }
    int ColumnCount() const override { return m_list.ColumnCount(); }
    std::string CellText(int row, int column) const override { return m_list.CellText(row, column); }
    int ListId() const override { return m_list.ListId(); }

private:
    std::shared_ptr<platform::MessageTarget> m_target;
    const ListSource& m_list;
};
