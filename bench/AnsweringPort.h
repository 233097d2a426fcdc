#pragma once
// An interaction port for benchmarks, which cannot link the tests' scripted port: each message
// box is answered OK and counted, each file dialog with the next path it is given; nothing
// else is answered.

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "platform/UserInteraction.h"

namespace benchsupport {

class AnsweringPort : public platform::UserInteraction {
public:
    explicit AnsweringPort(std::function<std::string()> nextFile) : m_nextFile(std::move(nextFile)) {}
    int MessageBox(const std::string&, unsigned) override
    {
        ++m_boxes;
        return platform::IDOK;
    }
    std::optional<platform::TextQuestion> AskText(const platform::TextQuestion&) override { return std::nullopt; }
    std::optional<std::string> ChooseFile(const platform::FileChoice&) override
    {
        ++m_files;
        return m_nextFile();
    }
    std::optional<std::string> ChooseFolder() override { return std::nullopt; }
    void ShowResultText(const std::string&, const std::string&) override {}
    int Boxes() const { return m_boxes; }
    int FilesChosen() const { return m_files; }

private:
    std::function<std::string()> m_nextFile;
    int m_boxes = 0;
    int m_files = 0;
};

} // namespace benchsupport
