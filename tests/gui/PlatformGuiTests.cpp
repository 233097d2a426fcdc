/*
 * Tests how work from any thread reaches the GUI thread and comes back: messages posted or sent to
 * a window target, questions put to the user through Qt dialogs, and exceptions that escape
 * handlers. Most of the dialog tests ask from a worker through FromWorker, which keeps the GUI
 * thread handling events in SpinUntil, while a DialogAnswerer's timer finds the modal dialog,
 * checks it and answers it. The application is made once in a global test environment. The
 * installed interaction port and the shutting-down state are shared by the whole process, so small
 * scope objects put them back when a test ends.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/ThreadLauncher.h"
#include "platform/UserInteraction.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "platform/gui/GuardedHandler.h"
#include "platform/gui/QtUserInteraction.h"
#include "platform/gui/QtWindowTarget.h"
#include "tests/support/ScriptedInteraction.h"

namespace {

using namespace platform;
using testsupport::ScriptedInteraction;
using testsupport::ShownBox;

// The suite links gtest_main, so the application is made here, once, before the first test.
class GuiApplicationEnvironment : public testing::Environment {
public:
    // Runs once, after main has begun and before the first test. The attribute is set before the
    // application and any dialog exist.
    void SetUp() override
    {
        // Qt's own dialogs, so that the tests find and answer them; offscreen has no others anyway.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        // An application that is already there is kept, since Qt allows one at a time;
        // m_application then stays empty and TearDown has nothing to destroy.
        if (!QCoreApplication::instance())
            m_application = std::make_unique<GuardedApplication>(m_argc, m_argv);
    }
    void TearDown() override { m_application.reset(); }

private:
    // A writable array, because argv needs a char* that is not const: 16 characters and the
    // closing null make 17.
    char m_name[17] = "morvek_gui_tests";
    char* m_argv[2] = {m_name, nullptr};
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so these are
    // members and not locals of SetUp, and they are declared before the application that uses
    // them.
    int m_argc = 1;
    std::unique_ptr<GuardedApplication> m_application;
};

// Registered while statics are initialised, because gtest_main leaves no other place to do it
// before the tests run. googletest takes ownership of the environment and deletes it.
[[maybe_unused]] testing::Environment* const kGuiApplication =
    testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment);

bool OnGuiThread()
{
    // Compares with the thread the application object lives in, so an application must exist when
    // this is called.
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Lets the GUI thread handle its events until condition holds; false when it never did.
bool SpinUntil(const std::function<bool()>& condition)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        // Half a minute is a bound for a failing test and not an expected wait. The condition is
        // looked at first, so one that already holds returns true without any event being handled.
        if (waited.elapsed() > 30000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Objects that other threads deleteLater'd are deleted only when asked for outside a loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // processEvents comes back at once when nothing is queued; without the pause the loop
        // would keep a core busy while the workers need it.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Keeps a picture of what a dialog showed, for people to look at.
void SaveArtifact(QWidget* widget, const QString& name)
{
    // The folder is made on demand, and mkpath also succeeds when it is there already.
    // MORVEK_ARTIFACTS must be a string literal, as it is joined to the "/" at compile time.
    QDir().mkpath(MORVEK_ARTIFACTS);
    widget->grab().save(QStringLiteral(MORVEK_ARTIFACTS "/") + name);
}

// Runs ask on a worker while the GUI thread handles its events, and gives the worker's result.
template <typename Result>
Result FromWorker(const std::function<Result()>& ask)
{
    // Optional, so that Result needs no default constructor. The worker writes it before it sets
    // done, and it is read after the join, so the two threads do not touch it at once.
    std::optional<Result> result;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        result = ask();
        done.store(true);
    });
    // Joining straight away would deadlock whenever ask waits for something the GUI thread has to
    // do, such as showing a dialog, so events are handled until the worker reports that it is
    // done.
    const bool answered = SpinUntil([&] { return done.load(); });
    if (!answered) {
        ADD_FAILURE() << "the worker never got its answer";
        BeginGuiShutdown(); // frees it, so that the suite goes on
    }
    // The shutdown begun above is still on during the join and is taken back after it; ended
    // sooner, the worker could go back to waiting for a GUI thread that is itself waiting here.
    worker.join();
    if (!answered)
        ThreadLauncher::Instance().SetShuttingDown(false);
    return *result;
}

// Installs the Qt port for the test's lifetime.
class QtPortInstalled {
public:
    // SetUserInteraction hands back the port it replaces, which is kept here and put back by the
    // destructor, so a nested use restores in the reverse order.
    QtPortInstalled() : m_previous(SetUserInteraction(std::make_shared<QtUserInteraction>())) {}
    ~QtPortInstalled() { SetUserInteraction(m_previous); }
    QtPortInstalled(const QtPortInstalled&) = delete;
    QtPortInstalled& operator=(const QtPortInstalled&) = delete;

private:
    std::shared_ptr<UserInteraction> m_previous;
};

// The shutdown that a test began is over when it ends, so that the next test runs normally.
class ShutdownEnds {
public:
    // Does nothing on construction: a test declares it where something else will begin the
    // shutdown, and the destructor clears the state even when an ASSERT leaves the test early.
    ShutdownEnds() = default;
    ~ShutdownEnds() { ThreadLauncher::Instance().SetShuttingDown(false); }
    ShutdownEnds(const ShutdownEnds&) = delete;
    ShutdownEnds& operator=(const ShutdownEnds&) = delete;
};

// The program closes for the test's lifetime.
class ShuttingDown : private ShutdownEnds {
public:
    // The base class's destructor ends the shutdown that begins here, so the state lasts as long
    // as the object's scope.
    ShuttingDown() { BeginGuiShutdown(); }
};

// The user at the screen: answers each modal dialog that comes up with the next scripted answer,
// on the GUI thread from a timer, as a person would. A dialog nobody expected is rejected, so
// that a test that fails never hangs, and is counted.
class DialogAnswerer {
public:
    using Answer = std::function<void(QWidget*)>;

    DialogAnswerer()
    {
        // A modal dialog runs an event loop of its own, and the timer goes on firing in that loop;
        // this is how an answer gets in while the code that opened the dialog is still blocked.
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Look(); });
        m_timer.start(10);
    }

    // Answers are used up in the order in which they were added, one for each dialog found, so a
    // test scripts them before it asks.
    void Then(Answer answer) { m_script.push_back(std::move(answer)); }
    // Answers a message box by its button and keeps its text, and its picture when named.
    void ThenClick(QMessageBox::StandardButton button, const QString& picture = {})
    {
        Then([this, button, picture](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            // A failed ASSERT leaves just this lambda and not the test. The dialog then stays up
            // until a later tick gives it the next answer or, with the script empty, rejects it.
            ASSERT_NE(box, nullptr);
            m_texts.push_back(box->text().toStdString());
            if (!picture.isEmpty())
                SaveArtifact(box, picture);
            box->button(button)->click();
        });
    }

    int Answered() const { return m_answered; }
    int Unexpected() const { return m_unexpected; }
    bool AllOnGuiThread() const { return m_allOnGuiThread; }
    const std::vector<std::string>& BoxTexts() const { return m_texts; }

private:
    void Look()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        // Once false it stays false, so a test can ask at its end about all the dialogs it saw.
        m_allOnGuiThread = m_allOnGuiThread && OnGuiThread() && modal->thread() == QThread::currentThread();
        // With nothing scripted the dialog is turned away, which frees the code waiting on it. A
        // modal widget that is no QDialog is counted but left open.
        if (m_script.empty()) {
            ++m_unexpected;
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            return;
        }
        // The answer is taken off the script and counted before it runs, because it may close the
        // dialog or handle events itself; the local copy keeps the function alive during its own
        // call.
        const Answer answer = std::move(m_script.front());
        m_script.pop_front();
        ++m_answered;
        answer(modal);
    }

    QTimer m_timer;
    std::deque<Answer> m_script;
    std::vector<std::string> m_texts;
    int m_answered = 0;
    int m_unexpected = 0;
    bool m_allOnGuiThread = true;
};

// Counts how many of its kind are alive, to show that a dropped message frees its payload.
class CountingPayload : public MessagePayload {
public:
    // Atomic, because payloads may be made and freed on different threads. It is shared by all
    // tests of the process, so a test that uses it first checks that it starts at zero.
    static inline std::atomic<int> alive{0};
    CountingPayload() { ++alive; }
    ~CountingPayload() override { --alive; }
};

// The members are filled by position in RecordingWindow's handler, so their order matters there.
struct Handled {
    WPARAM wParam = 0;
    std::string text;
    bool onGuiThread = false;
};

// A window whose handler records each message it gets, on the GUI thread only.
struct RecordingWindow {
    // The order of the members matters: the target is destroyed first, before the list its handler
    // writes to and the object it stands for.
    QObject object;
    std::vector<Handled> handled;
    std::shared_ptr<QtWindowTarget> target = std::make_shared<QtWindowTarget>(&object, [this](Message& message) {
        // The list has no lock. That is enough as long as the handler runs on the GUI thread,
        // where the tests also read it; onGuiThread records whether it did.
        handled.push_back({message.WParam(), CUtil::TakeMessageText(message), OnGuiThread()});
        // The result is derived from the message, 5 giving 0x1005, so a test can tell a handler's
        // answer from the 0 of a Send that was not carried out.
        return static_cast<LRESULT>(0x1000 + message.WParam());
    });
};

// Answers a file dialog as a user who types the path into its name field and presses OK.
// (QFileDialog::selectFile leaves the field alone while it has the focus.)
void TypeAndAccept(QFileDialog* dialog, const QString& path)
{
    // This is the object name inside Qt's own file dialog, so it is found because SetUp turned
    // native dialogs off.
    auto* nameField = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(nameField, nullptr);
    nameField->setText(path);
    // QFileDialog keeps its accept() to itself; the OK button calls it through QDialog.
    static_cast<QDialog*>(dialog)->accept();
}

// ---- Window targets ----

TEST(QtWindowTarget, PostedMessagesAreHandledOnTheGuiThreadInPostingOrderOfEachThread)
{
    RecordingWindow window;
    ASSERT_TRUE(window.target->Exists());
    // Posted before any worker starts, so it has to come out first. Its 99 is outside the workers'
    // range of 0 to 3, which is why the loop below starts at index 1.
    ASSERT_TRUE(CUtil::PostMessageText(window.target, UWM_LOG_LINE, 99, "first"));
    EXPECT_TRUE(window.handled.empty()) << "posting queues, even on the window's own thread";

    constexpr int kWorkers = 4;
    constexpr int kEach = 300;
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([&window, w] {
            for (int i = 0; i < kEach; ++i)
                CUtil::PostMessageText(window.target, UWM_LOG_LINE, static_cast<WPARAM>(w), std::to_string(i));
        });
    for (auto& worker : workers)
        worker.join();
    // 1 + 4 * 300 = 1201 messages. Waiting for the exact number makes sure none was lost before
    // the order is looked at.
    ASSERT_TRUE(SpinUntil([&] { return window.handled.size() == 1 + kWorkers * kEach; }));

    EXPECT_EQ(window.handled[0].text, "first");
    // The text expected next from each worker. Messages of different workers may mix freely, but
    // worker 2's own must read "0", "1", "2" and so on, whatever lies between them.
    std::vector<int> next(kWorkers, 0);
    for (std::size_t i = 1; i < window.handled.size(); ++i) {
        const Handled& message = window.handled[i];
        EXPECT_TRUE(message.onGuiThread);
        // An ASSERT and not an EXPECT, because the value is used as an index into next on the
        // following line.
        ASSERT_LT(message.wParam, static_cast<WPARAM>(kWorkers));
        EXPECT_EQ(message.text, std::to_string(next[message.wParam]++)) << "from worker " << message.wParam;
    }
}

TEST(QtWindowTarget, SendRunsTheHandlerOnTheGuiThreadAndReturnsItsResult)
{
    RecordingWindow window;
    EXPECT_EQ(CUtil::SendMessageToWnd(window.target, UWM_GET_CURRENT_ITEM, 5), 0x1005)
        << "on the window's thread the handler is called at once";
    ASSERT_EQ(window.handled.size(), 1u);

    // The second call comes from a worker, which has to wait while the GUI thread runs the handler
    // inside FromWorker's loop; 7 comes back as 0x1007.
    const LRESULT result =
        FromWorker<LRESULT>([&] { return CUtil::SendMessageToWnd(window.target, UWM_GET_CURRENT_ITEM, 7); });
    EXPECT_EQ(result, 0x1007);
    ASSERT_EQ(window.handled.size(), 2u);
    EXPECT_TRUE(window.handled[1].onGuiThread);
}

TEST(QtWindowTarget, WhileShuttingDownASendFromAWorkerReturnsZeroWithoutRunning)
{
    RecordingWindow window;
    ShuttingDown closing;
    // The handler would have answered 0x1001, so 0 shows that it was not run for this call.
    EXPECT_EQ(FromWorker<LRESULT>([&] { return CUtil::SendMessageToWnd(window.target, UWM_GET_CURRENT_ITEM, 1); }),
              0);
    EXPECT_EQ(CUtil::SendMessageToWnd(window.target, UWM_GET_CURRENT_ITEM, 2), 0x1002)
        << "on the GUI thread nothing waits, so the handler still runs";
    // One record, with the value 2: the worker's message with the value 1 left no trace, although
    // FromWorker was handling events all the while.
    ASSERT_EQ(window.handled.size(), 1u);
    EXPECT_EQ(window.handled[0].wParam, 2u);
}

// Holds the first queued call at the door of the GUI thread, before it starts, and begins the
// shutdown there; the call goes on once its caller is back.
class ShutdownAtTheDoor : public QObject {
public:
    explicit ShutdownAtTheDoor(const std::atomic<bool>& callerBack) : m_callerBack(callerBack) {}
    bool Stopped() const { return m_stopped; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Qt delivers a call queued for another thread as a MetaCall event. Only the first one is
        // held; later ones pass straight through.
        if (event->type() != QEvent::MetaCall || m_stopped)
            return false;
        // Set before the shutdown begins, so that a MetaCall delivered in the meantime is not held
        // as well.
        m_stopped = true;
        BeginGuiShutdown();
        QElapsedTimer waited;
        waited.start();
        // The GUI thread sleeps here without handling events, so the worker can get free only
        // through the shutdown and not through its call being run. The time limit keeps a failing
        // test from hanging.
        while (!m_callerBack.load() && waited.elapsed() < 30000)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // False lets the held event go on to its receiver. The test depends on this: the call does
        // arrive, and must find by itself that it was given up.
        return false;
    }

private:
    const std::atomic<bool>& m_callerBack;
    bool m_stopped = false;
};

TEST(QtWindowTarget, ASendWaitingWhenTheShutdownBeginsIsGivenUpAndNeverRuns)
{
    RecordingWindow window;
    std::atomic<bool> done{false};
    // Starts at -1, so that the 0 expected below can have come only from Send.
    std::atomic<LRESULT> result{-1};
    ShutdownAtTheDoor door(done);
    // A filter on the application object sees the events of every object on the GUI thread, so it
    // need not know which object receives the call. It is installed before the worker starts, to
    // catch the first one.
    QCoreApplication::instance()->installEventFilter(&door);
    ShutdownEnds restore;

    std::thread worker([&] {
        result = CUtil::SendMessageToWnd(window.target, UWM_GET_CURRENT_ITEM, 1);
        done = true;
    });
    // The condition is looked at again only after processEvents has returned, and by then the held
    // event has been delivered; so the check that nothing was handled comes late enough to mean
    // something.
    EXPECT_TRUE(SpinUntil([&] { return done.load(); }));
    worker.join();
    QCoreApplication::instance()->removeEventFilter(&door);

    EXPECT_TRUE(door.Stopped());
    EXPECT_EQ(result.load(), 0) << "the shutdown frees the waiting Send";
    EXPECT_TRUE(window.handled.empty()) << "the call given up is not run when it reaches the GUI thread";
}

TEST(QtWindowTarget, AMessageForAWindowOrTargetThatIsGoneIsDroppedWithItsPayload)
{
    ASSERT_EQ(CountingPayload::alive.load(), 0);
    int calls = 0;
    // The handler would return at least 1, so a Send that gives 0 did not reach it.
    const auto countCalls = [&calls](Message&) -> LRESULT { return ++calls; };

    auto window = std::make_unique<QObject>();
    QtWindowTarget target(window.get(), countCalls);
    ASSERT_TRUE(target.Post(Message(UWM_LIST_APPLY_TEXT, 0, 0, std::make_unique<CountingPayload>())));
    // The window goes while one message is still queued for it. After that, Post must refuse and
    // Send must give 0.
    window.reset();
    EXPECT_FALSE(target.Exists());
    EXPECT_FALSE(target.Post(Message(UWM_LIST_APPLY_TEXT, 0, 0, std::make_unique<CountingPayload>())));
    Message sent(UWM_GET_CURRENT_ITEM);
    EXPECT_EQ(target.Send(sent), 0);
    // Waits instead of checking at once, because the queued message may be freed only when events
    // are next handled.
    EXPECT_TRUE(SpinUntil([] { return CountingPayload::alive.load() == 0; }));

    // The target itself goes, on the GUI thread and on a worker, with a message still queued.
    QObject living;
    auto gone = std::make_unique<QtWindowTarget>(&living, countCalls);
    ASSERT_TRUE(gone->Post(Message(UWM_LIST_APPLY_TEXT, 0, 0, std::make_unique<CountingPayload>())));
    gone.reset();
    // No events are handled between the reset and this check: destroyed on the GUI thread, the
    // target must free its queued message at once.
    EXPECT_EQ(CountingPayload::alive.load(), 0);

    auto goneOnWorker = std::make_unique<QtWindowTarget>(&living, countCalls);
    ASSERT_TRUE(goneOnWorker->Post(Message(UWM_LIST_APPLY_TEXT, 0, 0, std::make_unique<CountingPayload>())));
    // The lambda owns the target and is mutable so that it can reset it on the worker. There the
    // queued message may need the GUI thread to be freed, hence the wait that follows.
    std::thread([target = std::move(goneOnWorker)]() mutable { target.reset(); }).join();
    EXPECT_TRUE(SpinUntil([] { return CountingPayload::alive.load() == 0; }));

    EXPECT_EQ(calls, 0);
}

// ---- The Qt port ----

TEST(QtUserInteraction, AWorkersQuestionIsShownOnTheGuiThreadAndItsAnswerReturns)
{
    QtPortInstalled port;
    DialogAnswerer user;
    user.ThenClick(QMessageBox::No, "platform_question_box.png");
    // Rejecting a Yes/No box gives IDNO as well, so the answer alone would not prove the click;
    // the recorded text shows that the scripted answer ran.
    const int answer = FromWorker<int>([] { return ShowMessageBox("Replace the file?", MB_YESNO | MB_ICONQUESTION); });
    EXPECT_EQ(answer, IDNO);
    EXPECT_EQ(user.BoxTexts(), std::vector<std::string>{"Replace the file?"});
    EXPECT_TRUE(user.AllOnGuiThread());
}

TEST(QtUserInteraction, BoxKindsBecomeQtButtonsAndIconsAndTheButtonPressedTheAnswer)
{
    struct Case {
        unsigned type;
        QMessageBox::StandardButtons buttons;
        QMessageBox::Icon icon;
        QMessageBox::StandardButton defaultButton;
        std::optional<QMessageBox::StandardButton> press; // none: the user presses Escape
        int answer;
    };
    // Escape gives the declining answer the box has to offer: IDCANCEL where there is a Cancel
    // button, IDNO for Yes/No, and IDOK where OK is the only button.
    const Case cases[] = {
        {MB_OK | MB_ICONINFORMATION, QMessageBox::Ok, QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok,
         IDOK},
        {MB_OK, QMessageBox::Ok, QMessageBox::NoIcon, QMessageBox::Ok, std::nullopt, IDOK},
        {MB_OKCANCEL | MB_ICONWARNING, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Warning, QMessageBox::Ok,
         std::nullopt, IDCANCEL},
        {MB_OKCANCEL, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoIcon, QMessageBox::Ok, QMessageBox::Ok,
         IDOK},
        {MB_YESNO | MB_ICONERROR, QMessageBox::Yes | QMessageBox::No, QMessageBox::Critical, QMessageBox::Yes,
         QMessageBox::Yes, IDYES},
        {MB_YESNO | MB_ICONQUESTION, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, QMessageBox::Yes,
         std::nullopt, IDNO},
        {MB_YESNOCANCEL | MB_ICONQUESTION, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
         QMessageBox::Question, QMessageBox::Yes, QMessageBox::No, IDNO},
        {MB_YESNOCANCEL, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::NoIcon,
         QMessageBox::Yes, std::nullopt, IDCANCEL},
    };
    QtUserInteraction port;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type 0x" << std::hex << c.type);
        // A new user for each case, so that the count of one below speaks of this box alone.
        DialogAnswerer user;
        user.Then([&c](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text(), "Go on?");
            EXPECT_EQ(box->standardButtons(), c.buttons);
            EXPECT_EQ(box->icon(), c.icon);
            EXPECT_EQ(box->standardButton(box->defaultButton()), c.defaultButton);
            if (c.press) {
                box->button(*c.press)->click();
            } else {
                // Sent straight to the box, so that the result does not depend on which window or
                // button has the keyboard focus.
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(box, &escape);
            }
        });
        // Called on the GUI thread itself: the box blocks here in its own event loop, and the
        // user's timer answers it from there.
        EXPECT_EQ(port.MessageBox("Go on?", c.type), c.answer);
        EXPECT_EQ(user.Answered(), 1);
    }
}

TEST(QtUserInteraction, ATextQuestionIsAnsweredInItsDialog)
{
    QtPortInstalled port;
    DialogAnswerer user;
    // In order: the window title, the label, the text the field starts with, the label of the
    // option box and whether it starts checked.
    const TextQuestion question{"Wizard: Question", "Keyword?", "table", "Dump all items into package.", false};
    user.Then([](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle(), "Wizard: Question");
        ASSERT_NE(modal->findChild<QLabel*>(), nullptr);
        EXPECT_EQ(modal->findChild<QLabel*>()->text(), "Keyword?");
        auto* field = modal->findChild<QLineEdit*>();
        auto* check = modal->findChild<QCheckBox*>();
        ASSERT_NE(field, nullptr);
        ASSERT_NE(check, nullptr);
        EXPECT_EQ(field->text(), "table");
        EXPECT_EQ(check->text(), "Dump all items into package.");
        EXPECT_FALSE(check->isChecked());
        field->setText("chair");
        check->setChecked(true);
        SaveArtifact(modal, "platform_text_question.png");
        modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    // The answer comes back as a whole TextQuestion: the edited text and check, with the caption
    // as it was asked.
    const auto answered = FromWorker<std::optional<TextQuestion>>([&] { return AskText(question); });
    ASSERT_TRUE(answered.has_value());
    EXPECT_EQ(answered->answer, "chair");
    EXPECT_TRUE(answered->check);
    EXPECT_EQ(answered->caption, "Wizard: Question");

    user.Then([](QWidget* modal) {
        EXPECT_EQ(modal->findChild<QCheckBox*>(), nullptr) << "a question without an option box shows none";
        modal->findChild<QLineEdit*>()->setText("typed, then cancelled");
        modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    });
    // The fourth field is empty, so no option box is made. Cancel gives no value at all, and the
    // text typed before it is lost.
    EXPECT_EQ(FromWorker<std::optional<TextQuestion>>([] { return AskText({"Name", "Name?", "", "", false}); }),
              std::nullopt);
    EXPECT_TRUE(user.AllOnGuiThread());
}

TEST(QtUserInteraction, AFileIsChosenInTheFileDialogAsTheChoiceAsks)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The file has to exist, because the open dialog below is in ExistingFile mode and would not
    // accept a missing one.
    const QString present = folder.filePath("present.package");
    {
        QFile file(present);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QtPortInstalled port;
    DialogAnswerer user;
    const std::string filter = "Package File(*.package)|*.package|All Files(*.*)|*.*||";

    user.Then([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(dialog->fileMode(), QFileDialog::AnyFile);
        EXPECT_EQ(dialog->nameFilters(), (QStringList{"Package File (*.package)", "All Files (*)"}));
        EXPECT_EQ(dialog->defaultSuffix(), "package");
        EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
        EXPECT_EQ(dialog->directory().absolutePath(), folder.path());
        TypeAndAccept(dialog, folder.filePath("chosen"));
    });
    // The fields are the open-or-save choice, the filter, the default extension, the suggested
    // path and the flags. 6 contains the bit 0x2, so the dialog goes on asking before it
    // overwrites; the folder of the suggested path is where it opens.
    const FileChoice save{false, filter, "package", folder.filePath("first").toStdString(), 6};
    EXPECT_EQ(FromWorker<std::optional<std::string>>([&] { return ChooseFile(save); }),
              folder.filePath("chosen.package").toStdString())
        << "the default extension is added";

    user.Then([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
        TypeAndAccept(dialog, present);
    });
    // With true as its first field the same structure asks for a file to open; the path typed is
    // returned as it is, with no extension to add.
    const FileChoice open{true, filter, "", "", 0x1004};
    EXPECT_EQ(FromWorker<std::optional<std::string>>([&] { return ChooseFile(open); }), present.toStdString());

    user.Then([](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontConfirmOverwrite)) << "without flag 0x2";
        dialog->reject();
    });
    EXPECT_EQ(FromWorker<std::optional<std::string>>([&] { return ChooseFile({false, filter, "", "", 0}); }),
              std::nullopt);
    EXPECT_EQ(user.Answered(), 3);
    EXPECT_TRUE(user.AllOnGuiThread());
}

TEST(QtUserInteraction, AFolderIsChosenAndAResultTextShownReadOnly)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QtPortInstalled port;
    DialogAnswerer user;

    user.Then([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
        TypeAndAccept(dialog, folder.path());
    });
    EXPECT_EQ(FromWorker<std::optional<std::string>>([] { return ChooseFolder(); }), folder.path().toStdString());

    // Turning the folder dialog away gives no value, which a caller can tell from a path.
    user.Then([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    EXPECT_EQ(FromWorker<std::optional<std::string>>([] { return ChooseFolder(); }), std::nullopt);

    user.Then([](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle(), "Result");
        auto* view = modal->findChild<QPlainTextEdit*>();
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->isReadOnly());
        EXPECT_EQ(view->toPlainText(), "two lines\nof text");
        SaveArtifact(modal, "platform_result_text.png");
        modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close)->click();
    });
    // FromWorker has to hand back a value and ShowResultText gives none to use, so the lambda
    // returns true merely to show that the worker got through.
    EXPECT_TRUE(FromWorker<bool>([] {
        ShowResultText("Result", "two lines\nof text");
        return true;
    }));
    EXPECT_EQ(user.Answered(), 3);
    EXPECT_TRUE(user.AllOnGuiThread());
}

TEST(QtUserInteraction, WhileShuttingDownEveryCallAnswersAtOnceDecliningAndShowsNothing)
{
    QtUserInteraction port;
    DialogAnswerer user;
    ShuttingDown closing;
    // The same questions are asked on both threads, since a worker's question travels to the GUI
    // thread and one asked there does not. Each box gives the answer that commits to least:
    // Cancel, else No, else OK.
    const auto askEverything = [&port] {
        EXPECT_EQ(port.MessageBox("Save changes?", MB_YESNOCANCEL), IDCANCEL);
        EXPECT_EQ(port.MessageBox("Overwrite?", MB_YESNO), IDNO);
        EXPECT_EQ(port.MessageBox("Done.", MB_OK), IDOK);
        EXPECT_EQ(port.AskText({"Name", "Name?", "x", "", false}), std::nullopt);
        EXPECT_EQ(port.ChooseFile({true, "", "", "", 0}), std::nullopt);
        EXPECT_EQ(port.ChooseFolder(), std::nullopt);
        port.ShowResultText("Result", "text");
    };
    askEverything();
    EXPECT_TRUE(FromWorker<bool>([&] {
        askEverything();
        return true;
    }));
    // Nothing is scripted, so a dialog that did come up would be rejected and counted as
    // unexpected; adding both counts covers either way of being seen.
    EXPECT_EQ(user.Answered() + user.Unexpected(), 0);
}

TEST(QtNameFilters, WindowsFiltersBecomeQtNameFilters)
{
    // Fields come in pairs of description and patterns, split at "|". Patterns repeated in the
    // description are dropped and those of the second field put in brackets, with "*.*" becoming
    // "*". An empty field ends the list, so "Second" is not reached, and a description without
    // patterns gives no filter.
    const std::pair<std::string, std::string> cases[] = {
        {"Package File(*.package)|*.package|All Files(*.*)|*.*||", "Package File (*.package);;All Files (*)"},
        {"Images (*.bmp;*.png)|*.bmp; *.png||", "Images (*.bmp *.png)"},
        {"Text files|*.txt||", "Text files (*.txt)"},
        {"Shown(*.a)|*.b||", "Shown (*.b)"}, // the patterns of the second field are the ones that count
        {"First|*.1||Second|*.2||", "First (*.1)"},
        {"No pattern||", ""},
        {"Unended|*.u", "Unended (*.u)"},
        {"Dangling|*.d|Alone", "Dangling (*.d)"},
        {"", ""},
    };
    for (const auto& [windows, qt] : cases)
        EXPECT_EQ(QtNameFilters(windows), qt) << windows;
}

// ---- The guarded handler ----

TEST(GuardedHandler, AnEscapedExceptionIsReportedOnceAndSwallowed)
{
    struct Case {
        std::function<void()> handler;
        std::string report;
    };
    // One case for each kind of exception: a standard one is reported by its own text, running out
    // of memory by a fixed text, and a thrown value of any other type by a general one.
    const Case cases[] = {
        {[] { throw std::runtime_error("The handler broke."); }, "The handler broke."},
        {[] { throw std::bad_alloc(); }, "Out of memory."},
        {[] { throw 42; }, "Unknown exception."},
    };
    for (const Case& c : cases) {
        ScriptedInteraction port;
        EXPECT_FALSE(RunGuardedHandler(c.handler));
        EXPECT_EQ(port.Boxes(), (std::vector<ShownBox>{{c.report, MB_ICONERROR}}));
    }
    // The other side: a handler that ends normally gives true and shows no box.
    ScriptedInteraction port;
    EXPECT_TRUE(RunGuardedHandler([] {}));
    EXPECT_TRUE(port.Boxes().empty());
}

// A port whose boxes fail: on their own, or by a handler of the box's event loop that fails too.
class FailingReportPort : public UserInteraction {
public:
    explicit FailingReportPort(bool failInsideBox) : m_failInsideBox(failInsideBox) {}
    int MessageBox(const std::string&, unsigned) override
    {
        ++boxes;
        // The nested handler fails while the first report is still being shown. Reporting that too
        // would call this function again, which would fail again, without end.
        if (m_failInsideBox)
            return RunGuardedHandler([] { throw std::runtime_error("while reporting"); }) ? IDOK : IDCANCEL;
        throw std::runtime_error("the report fails");
    }
    std::optional<TextQuestion> AskText(const TextQuestion&) override { return std::nullopt; }
    std::optional<std::string> ChooseFile(const FileChoice&) override { return std::nullopt; }
    std::optional<std::string> ChooseFolder() override { return std::nullopt; }
    void ShowResultText(const std::string&, const std::string&) override {}

    // Counted on entry, before either way of failing, so that it tells how often a report was
    // tried.
    int boxes = 0;

private:
    bool m_failInsideBox;
};

TEST(GuardedHandler, AReportThatFailsIsNotReportedAgain)
{
    for (const bool failInsideBox : {false, true}) {
        auto port = std::make_shared<FailingReportPort>(failInsideBox);
        const auto previous = SetUserInteraction(port);
        EXPECT_FALSE(RunGuardedHandler([] { throw std::runtime_error("first"); }));
        // The earlier port is put back before the scripted one comes into use, so the failing port
        // takes no part in the second half.
        SetUserInteraction(previous);
        EXPECT_EQ(port->boxes, 1) << (failInsideBox ? "failing inside the box" : "the box fails");

        // The net is whole again afterwards.
        ScriptedInteraction scripted;
        EXPECT_FALSE(RunGuardedHandler([] { throw std::runtime_error("later"); }));
        EXPECT_EQ(scripted.Boxes(), (std::vector<ShownBox>{{"later", MB_ICONERROR}}));
    }
}

TEST(GuardedHandler, AnExceptionInAMessageHandlerOrSlotIsReportedAndTheEventLoopGoesOn)
{
    // The timer slots below throw with no guard of their own, so the test relies on the guarded
    // application that SetUp makes.
    ASSERT_NE(dynamic_cast<GuardedApplication*>(QCoreApplication::instance()), nullptr);
    QtPortInstalled port;
    DialogAnswerer user;
    // Two answers for the two reports expected: one for the message handler and one for the timer
    // slot.
    user.ThenClick(QMessageBox::Ok);
    user.ThenClick(QMessageBox::Ok);

    QObject window;
    std::vector<WPARAM> handled;
    const auto target = std::make_shared<QtWindowTarget>(&window, [&handled](Message& message) -> LRESULT {
        if (message.WParam() == 1)
            throw std::runtime_error("The handler broke.");
        handled.push_back(message.WParam());
        return 0;
    });
    // The first message makes the handler throw and the second is recorded, so a list holding just
    // 2 shows that the failure did not hold up the queue.
    CUtil::PostMessageToWnd(target, UWM_CLEAR_VIEW, 1);
    CUtil::PostMessageToWnd(target, UWM_CLEAR_VIEW, 2);
    ASSERT_TRUE(SpinUntil([&] { return !handled.empty(); }));
    EXPECT_EQ(handled, std::vector<WPARAM>{2});

    bool later = false;
    QTimer::singleShot(0, &window, [] { throw 42; });
    // Started after the timer that throws, and setting later shows that the event loop outlived a
    // thrown value that is not even a std::exception.
    QTimer::singleShot(0, &window, [&later] { later = true; });
    ASSERT_TRUE(SpinUntil([&] { return later; }));

    EXPECT_EQ(user.BoxTexts(), (std::vector<std::string>{"The handler broke.", "Unknown exception."}));
    EXPECT_EQ(user.Unexpected(), 0);
}

} // namespace
