#include "app/bhav/BhavFlowTree.h"

#include <optional>

#include "core/util/CUtilFormat.h"
#include "resources/PackNodeBHAV.h"

namespace app {
namespace {

// What a child row shows, decided before either branch of its parent is built.
struct Child {
    std::string text;
    bool spell = false; // the child is to spell out its target
};

// A branch waiting to be followed: the stack holds them in place of the recursion.
struct Branch {
    std::uint16_t from = 0;
    std::uint16_t target = 0;
    int row = 0;
    bool spell = false;
};

std::string ExitText(std::uint16_t target)
{
    switch (target) {
    case bhav::kTargetTrue: return "return true";
    case bhav::kTargetFalse: return "return false";
    case bhav::kTargetError: return "return error";
    default: return CUtil::FormatText("%X", target);
    }
}

class Builder {
public:
    explicit Builder(const PackNodeBHAV& decoder) : m_decoder(decoder), m_count(decoder.GetInstructionCount()) {}

    FlowTree Build()
    {
        if (m_count == 0)
            return {};
        m_tree.table.assign(m_count, -1);
        m_visited.assign(m_count, false);
        AddNodeBranch(0, -1);
        // The false branch of a node lies under its true branch on the stack, so it is followed
        // only once the whole true subtree is built, as a recursion would.
        while (!m_pending.empty()) {
            const Branch branch = m_pending.back();
            m_pending.pop_back();
            const std::uint16_t t = branch.target;
            if (t == 0 || t >= m_count || m_visited[t])
                continue;
            m_visited[t] = true;
            if (!branch.spell)
                continue;
            m_tree.table[t] = branch.row;
            AddNodeBranch(t, branch.row);
        }
        return std::move(m_tree);
    }

private:
    std::string NodeText(std::uint16_t n) const
    {
        // The line whole, as the List page shows it: a label may hold a zero byte.
        return CUtil::FormatText("%X: %s", n, m_decoder.DescribeInstruction(n));
    }

    Child Decide(std::uint16_t n, std::uint16_t target, std::optional<std::uint16_t> trueTarget) const
    {
        if (target >= m_count)
            return {ExitText(target), false};
        if (target == n || m_visited[target])
            return {CUtil::FormatText("goto %X", target), false};
        if (trueTarget && target == *trueTarget)
            return {"same with true", false};
        return {NodeText(target), true};
    }

    int AddRow(int parent, std::string text, int image, std::uint16_t data)
    {
        m_tree.rows.push_back(FlowTreeRow{parent, std::move(text), image, data});
        return static_cast<int>(m_tree.rows.size()) - 1;
    }

    void AddNodeBranch(std::uint16_t n, int parent)
    {
        const std::uint16_t t = m_decoder.GetTrueTarget(n);
        const std::uint16_t f = m_decoder.GetFalseTarget(n);
        Child onTrue = Decide(n, t, std::nullopt);
        Child onFalse = Decide(n, f, t);
        if (n == 0 && parent < 0) {
            parent = AddRow(-1, NodeText(0), kFlowImageEntry, 0);
            m_visited[0] = true;
            m_tree.table[0] = parent;
        }
        const int trueRow = AddRow(parent, std::move(onTrue.text), t < m_count ? kFlowImageTrue : kFlowImageExit, t);
        const int falseRow =
            AddRow(parent, std::move(onFalse.text), f < m_count ? kFlowImageFalse : kFlowImageExit, f);
        m_pending.push_back({n, f, falseRow, onFalse.spell});
        m_pending.push_back({n, t, trueRow, onTrue.spell});
    }

    const PackNodeBHAV& m_decoder;
    const std::uint16_t m_count;
    FlowTree m_tree;
    std::vector<bool> m_visited;
    std::vector<Branch> m_pending;
};

} // namespace

FlowTree BuildFlowTree(const PackNodeBHAV& decoder)
{
    return Builder(decoder).Build();
}

std::vector<FlowTreeLine> ShownOrder(const FlowTree& tree)
{
    const auto count = tree.rows.size();
    std::vector<std::vector<int>> children(count);
    std::vector<int> tops;
    for (std::size_t i = 0; i < count; ++i) {
        const int parent = tree.rows[i].parent;
        (parent < 0 ? tops : children[static_cast<std::size_t>(parent)]).push_back(static_cast<int>(i));
    }
    std::vector<FlowTreeLine> lines;
    lines.reserve(count);
    std::vector<FlowTreeLine> stack;
    for (auto top = tops.rbegin(); top != tops.rend(); ++top)
        stack.push_back({0, *top});
    while (!stack.empty()) {
        const FlowTreeLine line = stack.back();
        stack.pop_back();
        lines.push_back(line);
        const auto& below = children[static_cast<std::size_t>(line.row)];
        for (auto child = below.rbegin(); child != below.rend(); ++child)
            stack.push_back({line.depth + 1, *child});
    }
    return lines;
}

} // namespace app
