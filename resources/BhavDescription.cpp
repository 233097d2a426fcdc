#include "resources/BhavDescription.h"

#include <mutex>

namespace {
std::mutex& DescriberMutex()
{
    static std::mutex mutex;
    return mutex;
}
BhavDescriber& Describer()
{
    static BhavDescriber describer;
    return describer;
}
} // namespace

void SetBhavDescriber(BhavDescriber describer)
{
    std::lock_guard lock(DescriberMutex());
    Describer() = std::move(describer);
}

std::string DescribeBhavInstruction(const BhavInstructionContext& context)
{
    BhavDescriber describer;
    {
        std::lock_guard lock(DescriberMutex());
        describer = Describer();
    }
    return describer ? describer(context) : std::string();
}
