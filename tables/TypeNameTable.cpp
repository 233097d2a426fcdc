#include "tables/TypeNameTable.h"

namespace tables {

// Constant data, so it is ready before any code runs and never changes.
constinit const std::array<tagTypeNameRec, 19> TypeNameTable{{
    {"AGED", 0xAC598EAC},
    {"BCON", 0x42434F4E},
    {"BHAV", 0x42484156},
    {"BINX", 0x0C560F39},
    {"CATS", 0x43415453},
    {"CTSS", 0x43545353},
    {"FWAV", 0x46574156},
    {"GLOB", 0x474C4F42},
    {"GZPS", 0xEBCF3E27},
    {"IMG", 0x856DDBAC},
    {"NREF", 0x4E524546},
    {"OBJD", 0x4F424A44},
    {"OBJf", 0x4F424A66},
    {"PTBP", 0x50544250},
    {"STR", 0x53545223},
    {"TRCN", 0x5452434E},
    {"TPRP", 0x54505250},
    {"TTAs", 0x54544173},
    {"XSTN", 0x4C158081},
}};

} // namespace tables
