#include "app/widgets/WizardInteraction.h"

#include "app/widgets/WizardDialogs.h"
#include "platform/MessageBox.h"

namespace app {

WizardInteraction::WizardInteraction(std::shared_ptr<platform::UserInteraction> base) : m_base(std::move(base)) {}

int WizardInteraction::MessageBox(const std::string& text, unsigned type)
{
    return m_base ? m_base->MessageBox(text, type) : platform::DecliningAnswer(type);
}

std::optional<platform::TextQuestion> WizardInteraction::AskText(const platform::TextQuestion& question)
{
    WizardQuestion::Members members;
    members.m_strCaption = question.caption;
    members.m_strPrompt = question.prompt;
    members.m_strAnswer = question.answer;
    members.m_strCheckLabel = question.checkLabel;
    members.m_bCheck = question.check ? 1 : 0;
    if (WizardQuestion::Ask(members) != platform::IDOK)
        return std::nullopt;
    platform::TextQuestion answered = question;
    answered.answer = members.m_strAnswer;
    answered.check = members.m_bCheck != 0;
    return answered;
}

std::optional<std::string> WizardInteraction::ChooseFile(const platform::FileChoice& choice)
{
    return m_base ? m_base->ChooseFile(choice) : std::nullopt;
}

std::optional<std::string> WizardInteraction::ChooseFolder()
{
    return m_base ? m_base->ChooseFolder() : std::nullopt;
}

void WizardInteraction::ShowResultText(const std::string& caption, const std::string& text)
{
    WizardAnswer::Members members;
    members.m_strCaption = caption;
    members.m_strText = text;
    WizardAnswer::Show(members);
}

} // namespace app
