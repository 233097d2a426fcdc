/*
 * Keeps walks and changes apart with one mutex over a walking flag, a count of announced walks and
 * a count of permits. A walk passes from ticket to lease, and the lease's end clears the flag; a
 * change only takes and gives back its permit. Each handle undoes its step in its destructor, and
 * a move nulls the source's pointer, so nothing is undone twice.
 */
#include "core/package/PackageGuard.h"

#include <utility>

#include "core/util/CUtilFormat.h"
#include "platform/WindowRegistry.h"
#include "res/OwnStringIds.h"

PackageGuard::WalkLease::WalkLease(WalkLease&& other) noexcept : m_guard(std::exchange(other.m_guard, nullptr)) {}

PackageGuard::WalkLease::~WalkLease()
{
    if (m_guard)
        m_guard->EndWalk();
}

PackageGuard::ChangePermit::ChangePermit(ChangePermit&& other) noexcept
    : m_guard(std::exchange(other.m_guard, nullptr))
{
}

PackageGuard::ChangePermit::~ChangePermit()
{
    if (m_guard)
        m_guard->EndChange();
}

PackageGuard::WalkTicket::WalkTicket(WalkTicket&& other) noexcept : m_guard(std::exchange(other.m_guard, nullptr)) {}

PackageGuard::WalkTicket::~WalkTicket()
{
    if (m_guard)
        m_guard->WithdrawWalk();
}

PackageGuard::WalkLease PackageGuard::WalkTicket::Begin()
{
    // Emptied first, so that the ticket's destructor does not withdraw a walk that
    // StartReservedWalk already takes off the waiting count.
    PackageGuard* guard = std::exchange(m_guard, nullptr);
    return guard->StartReservedWalk();
}

PackageGuard::WalkLease PackageGuard::BeginWalk()
{
    return ReserveWalk().Begin();
}

PackageGuard::WalkTicket PackageGuard::ReserveWalk()
{
    std::lock_guard lock(m_mutex);
    // Counted while it waits, so that no new permit slips in ahead of it: the user would
    // otherwise see a command run on rows that are about to be replaced.
    ++m_waitingWalks;
    return WalkTicket(*this);
}

PackageGuard::WalkLease PackageGuard::StartReservedWalk()
{
    std::unique_lock lock(m_mutex);
    m_released.wait(lock, [this] { return !m_walking && m_permits == 0; });
    // Both change under one lock, so TryChange never sees a moment with neither the waiting count
    // nor the flag set.
    --m_waitingWalks;
    m_walking = true;
    return WalkLease(*this);
}

void PackageGuard::WithdrawWalk()
{
    {
        std::lock_guard lock(m_mutex);
        --m_waitingWalks;
    }
    m_released.notify_all();
}

PackageGuard::ChangePermit PackageGuard::TryChange()
{
    std::lock_guard lock(m_mutex);
    if (m_walking || m_waitingWalks > 0)
        return ChangePermit(nullptr);
    ++m_permits;
    return ChangePermit(this);
}

std::string PackageGuard::BusyText()
{
    return CUtil::LoadString(IDS_PACKAGE_BEING_LOADED);
}

PackageGuard::ChangePermit PackageGuard::TryChangeOrTell()
{
    auto permit = TryChange();
    if (!permit)
        CUtil::PostStatusText(BusyText());
    return permit;
}

bool PackageGuard::IsWalking() const
{
    std::lock_guard lock(m_mutex);
    return m_walking || m_waitingWalks > 0;
}

void PackageGuard::EndWalk()
{
    {
        std::lock_guard lock(m_mutex);
        m_walking = false;
    }
    m_released.notify_all();
}

void PackageGuard::EndChange()
{
    bool last = false;
    {
        std::lock_guard lock(m_mutex);
        // With 2 permits out, the first release leaves 1 and wakes nobody; the second leaves 0,
        // which a waiting walk needs.
        last = --m_permits == 0;
    }
    if (last)
        m_released.notify_all();
}
