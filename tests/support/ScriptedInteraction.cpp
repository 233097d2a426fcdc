/*
 * Answers the program's questions from a queue that the test fills beforehand. The public methods
 * append answers to the script of a Port, which the constructor installs as the platform's user
 * interaction; the program's calls then reach the Port, which records most of them and takes the
 * front answer if its kind fits. One mutex guards the script and the records, so the test and the
 * program may use them from different threads. The destructor puts the previous interaction back
 * and checks that the script was used up.
 */
#include "tests/support/ScriptedInteraction.h"

#include <gtest/gtest.h>

#include <variant>

namespace testsupport {

namespace {
// One type for each kind of request, so that the variant itself tells what an answer is for. File
// and folder answers stay distinct though both hold a path. An empty reply or path means the user
// cancelled.
struct BoxAnswer { int button; };
struct TextAnswer { std::optional<std::pair<std::string, bool>> reply; };
struct FileAnswer { std::optional<std::string> path; std::function<void()> meanwhile; };
struct FolderAnswer { std::optional<std::string> path; };
using Answer = std::variant<BoxAnswer, TextAnswer, FileAnswer, FolderAnswer>;
} // namespace

class ScriptedInteraction::Port final : public platform::UserInteraction {
public:
    std::mutex mutex;
    std::deque<Answer> script;
    std::vector<ShownBox> boxes;
    std::vector<platform::TextQuestion> questions;
    std::vector<platform::FileChoice> fileChoices;
    std::vector<std::pair<std::string, std::string>> resultTexts;
    // Empty until AnswerEveryOtherQuestion sets it; unlike the script it is not used up by
    // answering.
    std::optional<int> otherQuestions;

    // Takes the front answer only if it is of kind T; the caller must hold the mutex. On a
    // mismatch the front stays where it is and the test fails: with a file answer before a box
    // answer, a question does not reach past the first to the second. An empty result means
    // unscripted, while a scripted cancel comes back as a T with nothing inside.
    template <typename T>
    std::optional<T> NextAnswer(const std::string& what)
    {
        if (!script.empty())
            if (auto* answer = std::get_if<T>(&script.front())) {
                // Moved out first, because pop_front destroys the element that answer points to.
                T taken = std::move(*answer);
                script.pop_front();
                return taken;
            }
        ADD_FAILURE() << "Unscripted " << what;
        return std::nullopt;
    }

    int MessageBox(const std::string& text, unsigned type) override
    {
        std::lock_guard lock(mutex);
        boxes.push_back({text, type});
        if (!platform::IsQuestion(type))
            return platform::IDOK;
        // A box answer at the front goes before the standing one. With a text answer at the front,
        // the question takes the standing answer and the text answer waits for its prompt.
        if (otherQuestions && (script.empty() || !std::holds_alternative<BoxAnswer>(script.front())))
            return *otherQuestions;
        const auto answer = NextAnswer<BoxAnswer>("question: " + text);
        return answer ? answer->button : platform::DecliningAnswer(type);
    }

    std::optional<platform::TextQuestion> AskText(const platform::TextQuestion& question) override
    {
        std::lock_guard lock(mutex);
        questions.push_back(question);
        const auto answer = NextAnswer<TextAnswer>("text prompt: " + question.prompt);
        if (!answer || !answer->reply)
            return std::nullopt;
        // Starts from the question so that every field but the answer and the check goes back as
        // it was asked.
        platform::TextQuestion answered = question;
        answered.answer = answer->reply->first;
        answered.check = answer->reply->second;
        return answered;
    }

    std::optional<std::string> ChooseFile(const platform::FileChoice& choice) override
    {
        std::lock_guard lock(mutex);
        fileChoices.push_back(choice);
        const auto answer = NextAnswer<FileAnswer>("file dialog: " + choice.filter);
        // Runs before the path is returned and with the mutex held, so the callback must not call
        // this object or show anything through the port: the mutex is not recursive.
        if (answer && answer->meanwhile)
            answer->meanwhile();
        return answer ? answer->path : std::nullopt;
    }

    // Leaves no record, so a test sees a folder request only through the script.
    std::optional<std::string> ChooseFolder() override
    {
        std::lock_guard lock(mutex);
        const auto answer = NextAnswer<FolderAnswer>("folder dialog");
        return answer ? answer->path : std::nullopt;
    }

    void ShowResultText(const std::string& caption, const std::string& text) override
    {
        std::lock_guard lock(mutex);
        resultTexts.emplace_back(caption, text);
    }
};

ScriptedInteraction::ScriptedInteraction() : m_port(std::make_shared<Port>())
{
    m_previous = platform::SetUserInteraction(m_port);
}

ScriptedInteraction::~ScriptedInteraction()
{
    // Hands back what was installed before, so nested instances must end in reverse order of their
    // making.
    platform::SetUserInteraction(std::move(m_previous));
    std::lock_guard lock(m_port->mutex);
    EXPECT_TRUE(m_port->script.empty()) << m_port->script.size() << " scripted answer(s) were never asked for";
}

void ScriptedInteraction::AnswerBox(int answer)
{
    std::lock_guard lock(m_port->mutex);
    m_port->script.emplace_back(BoxAnswer{answer});
}

void ScriptedInteraction::AnswerText(std::string answer, bool check)
{
    std::lock_guard lock(m_port->mutex);
    m_port->script.emplace_back(TextAnswer{std::make_pair(std::move(answer), check)});
}

void ScriptedInteraction::CancelText()
{
    std::lock_guard lock(m_port->mutex);
    m_port->script.emplace_back(TextAnswer{std::nullopt});
}

void ScriptedInteraction::AnswerFile(std::string path)
{
    std::lock_guard lock(m_port->mutex);
    m_port->script.emplace_back(FileAnswer{std::move(path), {}});
}

void ScriptedInteraction::CancelFile()
{
    std::lock_guard lock(m_port->mutex);
    m_port->script.emplace_back(FileAnswer{std::nullopt, {}});
}

void ScriptedInteraction::AnswerFolder(std::string path)
{
    std::lock_guard lock(m_port->mutex);
    m_port->script.emplace_back(FolderAnswer{std::move(path)});
}

void ScriptedInteraction::CancelFolder()
{
    std::lock_guard lock(m_port->mutex);
    m_port->script.emplace_back(FolderAnswer{std::nullopt});
}

// This and the getters below return copies made under the lock, which later calls do not change.
std::vector<ShownBox> ScriptedInteraction::Boxes() const
{
    std::lock_guard lock(m_port->mutex);
    return m_port->boxes;
}

std::vector<platform::TextQuestion> ScriptedInteraction::Questions() const
{
    std::lock_guard lock(m_port->mutex);
    return m_port->questions;
}

std::vector<platform::FileChoice> ScriptedInteraction::FileChoices() const
{
    std::lock_guard lock(m_port->mutex);
    return m_port->fileChoices;
}

std::vector<std::pair<std::string, std::string>> ScriptedInteraction::ResultTexts() const
{
    std::lock_guard lock(m_port->mutex);
    return m_port->resultTexts;
}

} // namespace testsupport

namespace testsupport {

void ScriptedInteraction::AnswerFileThen(std::string path, std::function<void()> meanwhile)
{
    std::lock_guard lock(m_port->mutex);
    m_port->script.emplace_back(FileAnswer{std::move(path), std::move(meanwhile)});
}

void ScriptedInteraction::AnswerEveryOtherQuestion(int answer)
{
    std::lock_guard lock(m_port->mutex);
    m_port->otherQuestions = answer;
}

} // namespace testsupport
