// Morvek: a package editor for The Sims 2. The program takes no command-line arguments.
#include <memory>

#include "app/Application.h"
#include "app/browser/PackTreeTasks.h"
#include "app/widgets/WizardInteraction.h"
#include "platform/UserInteraction.h"
#include "platform/gui/GuardedHandler.h"
#include "platform/gui/GuiThreadCall.h"
#include "platform/gui/QtUserInteraction.h"

int main(int argc, char** argv)
{
    app::KeepFreedRowsForTheNextFill();
    platform::GuardedApplication qtApplication(argc, argv);
    platform::GuardedApplication::setApplicationName(QStringLiteral("Morvek"));
    // Boxes and choosers are Qt's; the tools' questions and result texts the program's dialogs.
    platform::SetUserInteraction(
        std::make_shared<app::WizardInteraction>(std::make_shared<platform::QtUserInteraction>()));
    // The program's own dialogs run on this thread, whichever thread asks for them.
    platform::InstallGuiDialogRunner(&qtApplication);
    int result = 1;
    {
        app::Application application;
        if (application.InitInstance())
            result = platform::GuardedApplication::exec();
        application.ExitInstance();
    }
    platform::SetDialogRunner(nullptr);
    platform::SetUserInteraction(nullptr);
    return result;
}
