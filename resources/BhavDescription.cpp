#include "resources/BhavDescription.h"

#include "platform/SharedValue.h"

namespace {
platform::SharedValue<BhavDescriber>& Describer()
{
    static platform::SharedValue<BhavDescriber> describer;
    return describer;
}
} // namespace

void SetBhavDescriber(BhavDescriber describer)
{
    Describer().Set(std::move(describer));
}

std::string DescribeBhavInstruction(const BhavInstructionContext& context)
{
    const BhavDescriber describer = Describer().Get();
    return describer ? describer(context) : std::string();
}
