#pragma once
// Keeps the workers that load a package and the commands chosen meanwhile apart. A worker
// holds a walk lease while it changes or walks the rows and the index; a command holds a
// change permit while it works on them. The two never overlap:
// - a permit asked for while a walk is on (or waiting to start) is refused at once, since the
//   GUI thread asks for it and must never wait on a worker; the caller posts BusyText();
// - a walk that begins while permits are held waits until the last is released;
// - a walk that begins while another is on waits for it: the fill worker may be started
//   before the load worker is done, and then follows it.
// Permits do not exclude each other: they are all taken on the GUI thread, one after another.
// Only workers begin walks; a thread that holds a permit must not begin one.

#include <condition_variable>
#include <mutex>
#include <string>

class PackageGuard {
public:
    // What a refused command is told: the package is being loaded.
    static std::string BusyText();

    class WalkLease {
    public:
        WalkLease(WalkLease&& other) noexcept;
        WalkLease& operator=(WalkLease&&) = delete;
        ~WalkLease();

    private:
        friend class PackageGuard;
        explicit WalkLease(PackageGuard& guard) : m_guard(&guard) {}
        PackageGuard* m_guard;
    };

    // A walk announced by the thread that starts a worker, before the worker runs: from then on
    // permits are refused, so no command slips in between the start and the walk. The worker
    // turns it into a lease; a ticket dropped unused withdraws the walk.
    class WalkTicket {
    public:
        WalkTicket(WalkTicket&& other) noexcept;
        WalkTicket& operator=(WalkTicket&&) = delete;
        ~WalkTicket();
        // Waits until no permit is held and no other walk is on; once only.
        [[nodiscard]] WalkLease Begin();

    private:
        friend class PackageGuard;
        explicit WalkTicket(PackageGuard& guard) : m_guard(&guard) {}
        PackageGuard* m_guard;
    };

    // An empty permit is a refusal.
    class ChangePermit {
    public:
        ChangePermit() : m_guard(nullptr) {} // a refusal
        ChangePermit(ChangePermit&& other) noexcept;
        ChangePermit& operator=(ChangePermit&&) = delete;
        ~ChangePermit();
        explicit operator bool() const { return m_guard != nullptr; }

    private:
        friend class PackageGuard;
        explicit ChangePermit(PackageGuard* guard) : m_guard(guard) {}
        PackageGuard* m_guard;
    };

    PackageGuard() = default;
    PackageGuard(const PackageGuard&) = delete;
    PackageGuard& operator=(const PackageGuard&) = delete;

    // Waits until no permit is held and no other walk is on.
    [[nodiscard]] WalkLease BeginWalk();
    // Never waits; may be called while the caller holds a permit.
    [[nodiscard]] WalkTicket ReserveWalk();
    // Never waits.
    [[nodiscard]] ChangePermit TryChange();
    // TryChange for a command the user chose: a refusal puts BusyText() on the status line.
    [[nodiscard]] ChangePermit TryChangeOrTell();
    bool IsWalking() const;

private:
    WalkLease StartReservedWalk();
    void WithdrawWalk();
    void EndWalk();
    void EndChange();

    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_walking = false;
    int m_waitingWalks = 0;
    int m_permits = 0;
};
