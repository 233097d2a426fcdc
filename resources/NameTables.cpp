#include "resources/NameTables.h"

// Every group id but those of "Private", "Custom Group" and "Directory of Compressed Files" is
// the group-id hash of its name (CUtil::GroupIdFromName); the tests hold the table to that.
constexpr std::array<tagGroupNameRec, 158> GroupNameTable = {{
    {0xFFFFFFFF, "Private"},
    {0x7FD46CD0, "Global"},
    {0x7FE6EE0D, "Accessory_Globals"},
    {0x7F9A625F, "AquariumGlobals"},
    {0x7F74C118, "ArcadeGlobals"},
    {0x7FAF5F74, "Aspiration_CoolShadesGlobals"},
    {0x7F8FA50E, "AspirationsHatGlobals"},
    {0x7F281D4B, "AutoSprinklerGlobals"},
    {0x7F67FE05, "BarGlobals"},
    {0x7F4437F2, "BedGlobals"},
    {0x7F1BFB16, "BigRinkGlobals"},
    {0x7F327BCE, "BookCaseGlobals"},
    {0x7FE64A8D, "BookGlobals"},
    {0x7FF9DF6B, "BuffetGlobals"},
    {0x7FD0A90D, "CakeGlobals"},
    {0x7F7A8450, "Career_FingerprintGlobals"},
    {0x7F8C6EDA, "CareerCandyFactoryGlobals"},
    {0x7F4EA230, "CarGlobals"},
    {0x7F56BB72, "CarGlobalsNew"},
    {0x7FDE81DC, "CashRegisterGlobals"},
    {0x7F0B61F3, "ChairGlobals"},
    {0x7FA1DF44, "ChessGlobal"},
    {0x7FD18CCD, "ClimateGlobals"},
    {0x7FB01AF3, "Clock_Alarm_Globals"},
    {0x7F48AF7A, "ClothingBoothGlobals"},
    {0x7F2FEFCC, "CoffeeMachineGlobals"},
    {0x7F441294, "ComputerGlobals"},
    {0x7F8EC725, "ConnectedColumnGlobals"},
    {0x7FDDAB2B, "ContainedPetGlobals"},
    {0x7F9EE20D, "ControllerGroupGlobals"},
    {0x7F074B38, "ConversationPersonalityGlobals"},
    {0x7F12A804, "CounterGlobals"},
    {0x7F067AA0, "CraftingGlobals"},
    {0x7F890CAC, "CribGlobals"},
    {0x7F3B9D51, "CurtainGlobals"},
    {0x1C050000, "Custom Group"},
    {0x7F496A24, "DanceGlobals"},
    {0x7F026EBD, "DartboardGlobal"},
    {0x7F0AB421, "DateRewardGlobals"},
    {0x7FA815EA, "DeskGlobals"},
    {0x7FDFFE55, "DiningGlobals"},
    {0xE86B1EEF, "Directory of Compressed Files"},
    {0x7F084A90, "DirtPile_Globals"},
    {0x7F6E333B, "DishwasherGlobals"},
    {0x7FDC2970, "Displayglobals"},
    {0x7FA083E3, "DisplayPetGlobals"},
    {0x7F545E8D, "DollHouseGlobals"},
    {0x7FD0DEBA, "DoorGlobalsNew"},
    {0x7F92C7E1, "DrivewayGlobals"},
    {0x7F376D8B, "EaselGlobals"},
    {0x7F25E399, "EffectHolderGlobals"},
    {0x7FE6B74C, "ElevatorGlobals"},
    {0x7FF941DF, "EmitterGlobals"},
    {0x7F9AB517, "ExercisemachineGlobals"},
    {0x7FFD4F2D, "FireplaceGlobals"},
    {0x7FCFF92E, "FlamingoGlobals"},
    {0x7F8A5209, "FlowerGlobals"},
    {0x7F3C9675, "Food_Globals"},
    {0x7F347DAB, "FoodContainer_Globals"},
    {0x7F8834C8, "FoodDish_Globals"},
    {0x7F23B01B, "FoodProcessor_Globals"},
    {0x7FE3E694, "FoodStandGlobals"},
    {0x7F9A5330, "FridgeGlobals"},
    {0x7F383346, "GardenGlobals"},
    {0x7F6E998E, "GrandfatherClockGlobals"},
    {0x7FCE2168, "HarvestableGlobals"},
    {0x7F83411E, "HighChairGlobals"},
    {0x7F8C5BAC, "HotelDeskGlobals"},
    {0x7FEABABA, "HottubGlobals"},
    {0x7F7FA83D, "IdleGlobals"},
    {0x7F8F4EB6, "JobDataGlobals"},
    {0x7FBE051B, "JobDataSchoolGlobals"},
    {0x7F9CE3AF, "juicerglobals"},
    {0x7F38969E, "KegGlobals"},
    {0x7F60C397, "LampGlobals"},
    {0x7F4899DB, "LightGlobals"},
    {0x7FB8B012, "LitterBoxGlobals"},
    {0x7F0136DC, "LotTransitionGlobals"},
    {0x7F20C1E4, "MagazineGlobals"},
    {0x7F3A03A4, "MailBoxGlobals"},
    {0x7F17E3A4, "MajorGlobals"},
    {0x7F575EBF, "MemoryGlobals"},
    {0x7FE1C9FB, "MicrowaveGlobals"},
    {0x7F84A9F4, "MirrorGlobals"},
    {0x7F449F3B, "MusicGlobals"},
    {0x7F491269, "OrchardTreeGlobals"},
    {0x7F18E0F0, "PaintingGlobals"},
    {0x7F553580, "PersonalityGlobals"},
    {0x7F01EC29, "PersonGlobals"},
    {0x7FD05A1E, "PetBedGlobals"},
    {0x7F020C14, "PetFoodDishGlobals"},
    {0x7F67DD1B, "PetGlobals"},
    {0x7FBD3903, "PhoneCallGlobals"},
    {0x7FB208FA, "PhoneGlobals"},
    {0x7F5A0600, "PhotoBoothGlobals"},
    {0x7FC9DC08, "PinballMachineGlobals"},
    {0x7F48CA31, "PlantGlobals"},
    {0x7F71C68E, "PokerTableGlobals"},
    {0x7FE49F9B, "Pool_Globals"},
    {0x7F681D60, "PoolTable_Globals"},
    {0x7F293E85, "PuddleGlobal"},
    {0x7F7BA762, "ReactionGlobals"},
    {0x7FA6640C, "RemoteControlCarGlobals"},
    {0x7F011198, "RinkGlobals"},
    {0x7FEC2140, "RoachGlobals"},
    {0x7F9BFA55, "RobotGlobals"},
    {0x7F5BB15F, "RouteBehaviorGlobals"},
    {0x7F2B6F4B, "RugGlobals"},
    {0x7FE10572, "ShoppingRackGlobals"},
    {0x7F1A9ECC, "ShrubGlobals"},
    {0x7FD2752D, "SignGlobals"},
    {0x7F7638B3, "SinkGlobals"},
    {0x7F1CEB97, "SnowballFightGlobals"},
    {0x7FC80134, "SoccerNetGlobal"},
    {0x7FD90EDB, "SocialGlobals"},
    {0x7F675EF2, "SocialMarkerGlobals"},
    {0x7FAE06B0, "SofaGlobals"},
    {0x7F8B4A08, "SofaSocialGlobals"},
    {0x7F117CD9, "StairModularGlobals"},
    {0x7F0C60C8, "StairsStraightGlobals"},
    {0x7F4F06CA, "StereoGlobals"},
    {0x7F033984, "Stove_Globals"},
    {0x7FDA22BB, "StoveGrill_Globals"},
    {0x7FDB80FC, "StuffedAnimal_Globals"},
    {0x7F85C391, "TableCoffee_Globals"},
    {0x7F7234D0, "TableDining_Globals"},
    {0x7FD178FF, "TableEnd_Globals"},
    {0x7F514EE5, "TableMassageGlobals"},
    {0x7FAB30B7, "TableTeaGlobals"},
    {0x7FFEA664, "TelescopeGlobals"},
    {0x7FE69D2A, "TelevisionChannelGlobals"},
    {0x7F92832C, "TelevisionGlobals"},
    {0x7FD3AF67, "ThoughtGlobals"},
    {0x7F7D730B, "ToasterOvenGlobals"},
    {0x7F1059B4, "ToastingSetGlobals"},
    {0x7F16556B, "ToiletGlobals"},
    {0x7F277790, "ToyBoxGlobals"},
    {0x7F119F0A, "ToyboxToysGlobals"},
    {0x7FE1FE8A, "ToyJackInTheBoxGlobals"},
    {0x7FEF86EB, "ToyKiteGlobals"},
    {0x7F28EEB6, "ToyLanguageGlobals"},
    {0x7F05E901, "ToyWaterWiggleSprinklerGlobals"},
    {0x7F39D7FB, "ToyXylophoneGlobals"},
    {0x7FA3FCFE, "TrashGlobals"},
    {0x7F6B7BD0, "TreeGlobals"},
    {0x7FACC12B, "TriggerHandler_Global"},
    {0x7FE69E23, "TubAndShowerGlobals"},
    {0x7F63E3F2, "TutorialScriptingGlobals"},
    {0x7F38B8A7, "UrnStoneGlobals"},
    {0x7F723E9D, "VanityGlobals"},
    {0x7F0B2AE7, "VideoGame_CD_Globals"},
    {0x7F9A5831, "VideoGame_Controller_Globals"},
    {0x7F61CD20, "VideoGame_Globals"},
    {0x7F07B054, "WalkSignGlobals"},
    {0x7F759586, "WaterPlantGlobals"},
    {0x7F62606D, "WeatherGlobals"},
    {0x7FF616D0, "Windowglobals"},
    {0x7FEB25E9, "WishingWellGlobals"},
}};

// Type 0 is here twice: row 0 is the combo box's "all types" entry, and the later "UI Data"
// row is the one that names type 0.
constexpr std::array<tagResourceTypeRec, 144> ResourceTypeTable = {{
    {0x00000000, "--- All Types ---", ""},
    {0x2A51171B, "3D Array", "3ARY"},
    {0xAC506764, "3D ID Referencing File", "3IDR"},
    {0xA2E3D533, "Accelerator Key Definitions", "KEYD"},
    {0xAC598EAC, "Age Data", "AGED"},
    {0xFB00791E, "Animation Resource", "ANIM"},
    {0x46574156, "Audio Reference", "FWAV"},
    {0xEBFEE345, "Audio Test", "AUDT"},
    {0x5452434E, "Behaviour Constant Labels", "TRCN"},
    {0x42434F4E, "Behaviour Constant", "BCON"},
    {0x42484156, "Behaviour Function", "BHAV"},
    {0x0C560F39, "Binary Index", "BINX"},
    {0x424D505F, "Bitmap Image", "BMP"},
    {0x104F6A6E, "Business Info", "BNFO"},
    {0x43545353, "Catalog Description", "CTSS"},
    {0x43415453, "Catalog String", "CATS"},
    {0xCC48C51F, "Chimney Thumbnail", "THUB"},
    {0x4D51F042, "Cinematic Scene", "CINE"},
    {0x6C4F359D, "Collection", "COLL"},
    {0xCDB467B8, "Content Registry", "CREG"},
    {0xE86B1EEF, "Directory of Compressed Files", "CLST"},
    {0x2C488BCA, "Dormer Thmbnail", "THUB"},
    {0x54524545, "Edith Flowchart Trees", "TREE"},
    {0x54505250, "Edith Simantics Behaviour Labels", "TPRP"},
    {0xEA5118B0, "Effects List", "FX"},
    {0x8C93E35C, "Face Arch XML", "XFCH"},
    {0x0C93E3DE, "Face Modifier XML", "XFMD"},
    {0x6C93B566, "Face Neural XML", "XFNU"},
    {0x46414345, "Face Properties", "FACE"},
    {0x8C93BF6C, "Face Region XML", "XFRG"},
    {0xCCCEF852, "Facial Structure", "LxNR"},
    {0x46414D49, "Family Information", "FAMI"},
    {0x8C870743, "Family Ties", "FAMT"},
    {0x46414D68, "Family Unknown", "FAMH"},
    {0x2C30E040, "Fence Arch Thumbnail", "THUB"},
    {0xAB4BA572, "Fence Post Layer", "FPST"},
    {0xCC30CDF8, "Fence Thumbnail", "THUB"},
    {0x2CB230B8, "Fence XML", "XFNC"},
    {0x8C311262, "Floor Thumbnail", "THUB"},
    {0x4DCADB7E, "Floor XML", "XFLR"},
    {0x2C43CBD4, "Foundation or Pool Thumbnail", "THUB"},
    {0x46434E53, "Function", "FCNS"},
    {0x8DB5E4C2, "FX Sound", "FXSD"},
    {0xAC4F8687, "Geometric Data Container", "GMDC"},
    {0x7BA3838C, "Geometric Node", "GMND"},
    {0x474C4F42, "Global Data", "GLOB"},
    {0x9012468A, "Global Object Lua", "GLUA"},
    {0x54535053, "Groups Cache", "GROP"},
    {0x8C1580B5, "Hair Tone XML", "XHTN"},
    {0x484F5553, "House Descriptor", "HOUS"},
    {0xAC8A7A2E, "ID Number", "IDNO"},
    {0x50414C54, "Image Color Palette (Version 1)", "PALT"},
    {0x4F6FD33D, "Inventory Item", "INIT"},
    {0x0C7E9A76, "JPEG Image", "JPG"},
    {0x4D533EDD, "JPEG Image", "JPG"},
    {0x8C3CE95A, "JPEG Image", "JPG"},
    {0x856DDBAC, "jpg/tga/png Image", "IMG"},
    {0xED534136, "Large Image File", "LIFO"},
    {0x44475250, "Layered Image", "DGRP"},
    {0xC9C81BA3, "Lighting (Ambient Light)", "LGHT"},
    {0xC9C81B9B, "Lighting (Directional Light)", "LGHT"},
    {0xAC06A676, "Lighting (Draw State Light)", "LGHT"},
    {0x6A97042F, "Lighting (Environment Cube Light)", "LGHT"},
    {0xAC06A66F, "Lighting (Linear Fog Light)", "LGHT"},
    {0xC9C81BA9, "Lighting (Point Light)", "LGHT"},
    {0xC9C81BAD, "Lighting (Spot Light)", "LGHT"},
    {0x0BF999E7, "Lot Description", "LTXT"},
    {0x6B943B43, "Lot Terrain Geometry", "LOTG"},
    {0x4B58975B, "Lot Texture", "LTTX"},
    {0x49596978, "Material Definition", "TXMT"},
    {0x584D544F, "Material Object?", "XMTO"},
    {0x4C697E5A, "Material Override", "MMAT"},
    {0xCD7FE87A, "Maxis Material Shader", "MATSHAD"},
    {0x0C1FE246, "Mesh Overlay XML", "XMOL"},
    {0xCC44B5EC, "Modular Stair Thumbnail", "THUB"},
    {0x2026960B, "mp3 or xa Sound File", "MP3"},
    {0x4E6D6150, "Name Map", "NMAP"},
    {0x4E524546, "Name Reference", "NREF"},
    {0x6D619378, "Neighborhood Object XML", "XNGB"},
    {0xABCB5DA4, "Neighborhood Terrain Geometry", "NHTG"},
    {0xABD0DC63, "Neighborhood Terrain", "NHTR"},
    {0x4E474248, "Neighborhood/Memory", "NGBH"},
    {0x4F424A44, "Object Data", "OBJD"},
    {0x4F424A66, "Object Functions", "OBJf"},
    {0x9012468B, "Object Lua", "OLUA"},
    {0x4F626A4D, "Object Material?", "OBJM"},
    {0xCCA8E925, "Object XML", "XOBJ"},
    {0x584F424A, "Object XML", "XOBJ"},
    {0x6F626A74, "Object", "OBJT"},
    {0xFA1C39F7, "Object", "OBJT"},
    {0x50544250, "Package Text", "PTBP"},
    {0xD1954460, "Pet Body Options", "PBOP"},
    {0x7181C501, "Pet Unknown", "PUNK"},
    {0x54544142, "Pie Menu Functions", "TTAB"},
    {0x54544173, "Pie Menu Strings", "TTAs"},
    {0x2C310F46, "Popups", "POPS"},
    {0xEBCF3E27, "Property Set", "GZPS"},
    {0xE519C933, "Resource Node", "CRES"},
    {0xACE46235, "Road Texture", "RTEX"},
    {0xCC489E46, "Roof Thumbnail", "THUB"},
    {0xACA8EA06, "Roof XML", "XROF"},
    {0x25232B11, "Scene Node", "SCEN"},
    {0xFC6EB1F7, "Shape", "SHPE"},
    {0xCC2A6A34, "Sim Creation Index", "SCID"},
    {0xAACE2EFB, "Sim Description", "SDSC"},
    {0xEBFEE33F, "Sim DNA", "SDNA"},
    {0x53494D49, "Sim Information", "SIMI"},
    {0xCC364C2A, "Sim Relations", "SREL"},
    {0xCD95548E, "Sim Wants and Fears", "SWAF"},
    {0x3053CF74, "Sim: Scores", "SCOR"},
    {0x61754C1B, "SimPE Object Lua", "SLUA"},
    {0x4C158081, "Skin Tone XML", "XSTN"},
    {0x534C4F54, "Slot File", "SLOT"},
    {0x53505232, "Sprites", "SPR2"},
    {0x504F5349, "Stack Script", "POSI"},
    {0xCAC4FC40, "String Map", "SMAP"},
    {0x54415454, "TATT", "TATT"},
    {0xEC3126C4, "Terrain Thumbnail", "THUB"},
    {0x53545223, "Text Lists", "STR#"},
    {0x1C4A276C, "Texture Image", "TXTR"},
    {0x2C1FD8A1, "Texture Overlay XML", "XTOL"},
    {0xAC2950C1, "Thumbnail", "THUB"},
    {0x0B9EB87E, "Track Settings", "TRKS"},
    {0xBA353CE1, "TSSG System", "TSSG"},
    {0x00000000, "UI Data", "UI"},
    {0x0C900FDB, "UNK: 0x0C900FDB", "UNK"},
    {0x50455253, "UNK: 0x50455253", "UNK"},
    {0x6C589723, "UNK: 0x6C589723", "UNK"},
    {0x7B1ACFCD, "UNK: 0x7B1ACFCD", "UNK"},
    {0x8B0C79D6, "UNK: 0x8B0C79D6", "UNK"},
    {0x8CC0A14B, "UNK: 0x8CC0A14B", "SDBA"},
    {0xAB9406AA, "UNK: 0xAB9406AA", "UNK"},
    {0xADEE8D84, "UNK: 0xADEE8D84", "UNK"},
    {0xBC66BAEC, "UNK: 0xBC66BAEC", "UNK"},
    {0xCD8B6498, "UNK: 0xCD8B6498", "UNK"},
    {0xEC44BDDC, "UNK: 0xEC44BDDC", "UNK"},
    {0xEBFEE342, "Version Information", "VERS"},
    {0xCB4387A1, "Vertex", "VERT"},
    {0x0A284D0B, "Wall Graph", "WGRA"},
    {0x8A84D7B0, "Wall Layer", "WLAY"},
    {0x8C31125E, "Wall Thumbnail", "THUB"},
    {0x6D814AFE, "Wants Tree Item", "WNTT"},
    {0xED7D7B4D, "Wants XML", "XWNT"},
    {0x49FF7D76, "World Database", "WRLD"},
}};

constexpr std::array<std::string_view, 127> PrimitiveNames = {
    "Sleep", // 0x00
    "Generic Sims Call", // 0x01
    "Expression", // 0x02
    "Find Best Interaction", // 0x03
    "~(old)Grab", // 0x04
    "~(old)Drop", // 0x05
    "~(old)Change Suit", // 0x06
    "Refresh", // 0x07
    "Random Number", // 0x08
    "~(old)Burn", // 0x09
    "Tutorial", // 0x0A
    "Get Distance To", // 0x0B
    "Get Direction To", // 0x0C
    "Push Interaction", // 0x0D
    "Find Best Object for Function", // 0x0E
    "Break Point", // 0x0F
    "Find Location For", // 0x10
    "Idle for Input", // 0x11
    "Remove Object Instance", // 0x12
    "Make New Character", // 0x13
    "Run Functional Tree", // 0x14
    "~Show String ( UNUSED )", // 0x15
    "Turn Body Towards", // 0x16
    "Play / Stop Sound Event", // 0x17
    "~UNUSED (was old relationship)", // 0x18
    "Alter Budget", // 0x19
    "Relationship", // 0x1A
    "Go To Relative Position", // 0x1B
    "Run Tree by Name", // 0x1C
    "Set Motive Change", // 0x1D
    "Gosub Found Action", // 0x1E
    "Set to Next", // 0x1F
    "Test Object Type", // 0x20
    "Find 5 Worst Motives", // 0x21
    "UI Effect", // 0x22
    "Camera Control", // 0x23
    "Dialog", // 0x24
    "Test Sim Interacting With", // 0x25
    "~unused", // 0x26
    "~unused", // 0x27
    "~unused", // 0x28
    "~(old)Set Balloon/Headline", // 0x29
    "Create New Object Instance", // 0x2A
    "~(old)Drop Onto", // 0x2B
    "~(old)Animate Sim [old]", // 0x2C
    "Go To Routing Slot", // 0x2D
    "Snap", // 0x2E
    "~(old)Reach", // 0x2F
    "Stop ALL Sounds", // 0x30
    "Notify the Stack Object out of Idle", // 0x31
    "Add/Change the Action String", // 0x32
    "Manage Inventory", // 0x33
    "~unused (TSO)", // 0x34
    "~unused (TSO)", // 0x35
    "~unused (TSO)", // 0x36
    "~unused (TSO)", // 0x37
    "~unused (TSO)", // 0x38
    "~unused", // 0x39
    "~unused", // 0x3A
    "~unused", // 0x3B
    "~unused", // 0x3C
    "~unused", // 0x3D
    "~unused", // 0x3E
    "~unused", // 0x3F
    "~unused", // 0x40
    "~unused", // 0x41
    "~unused", // 0x42
    "~unused", // 0x43
    "~unused", // 0x44
    "~unused", // 0x45
    "~unused", // 0x46
    "~unused", // 0x47
    "~unused", // 0x48
    "~unused", // 0x49
    "~unused", // 0x4A
    "~unused", // 0x4B
    "~unused", // 0x4C
    "~unused", // 0x4D
    "~unused", // 0x4E
    "~unused", // 0x4F
    "~unused", // 0x50
    "~unused", // 0x51
    "~unused", // 0x52
    "~unused", // 0x53
    "~unused", // 0x54
    "~unused", // 0x55
    "~unused", // 0x56
    "~unused", // 0x57
    "~unused", // 0x58
    "~unused", // 0x59
    "~unused", // 0x5A
    "~unused", // 0x5B
    "~unused", // 0x5C
    "~unused", // 0x5D
    "~unused", // 0x5E
    "~unused", // 0x5F
    "~unused", // 0x60
    "~unused", // 0x61
    "~unused", // 0x62
    "~unused", // 0x63
    "~reserved", // 0x64
    "~unused", // 0x65
    "~unused", // 0x66
    "~unused", // 0x67
    "~unused", // 0x68
    "Animate Object", // 0x69
    "Animate Sim", // 0x6A
    "Animate Overlay", // 0x6B
    "Animate Stop", // 0x6C
    "Change Material", // 0x6D
    "Look At", // 0x6E
    "Change Light", // 0x6F
    "Effect Stop/Start", // 0x70
    "Snap Into", // 0x71
    "Assign Locomotion Animations", // 0x72
    "Debug", // 0x73
    "Reach/Put", // 0x74
    "Age", // 0x75
    "Array Operation", // 0x76
    "Message", // 0x77
    "RayTrace", // 0x78
    "Change Outfit", // 0x79
    "On Timer", // 0x7A
    "Cinematic", // 0x7B
    "Want Satisfy", // 0x7C
    "Influence", // 0x7D
    "Lua", // 0x7E
};

std::vector<tagGroupSemiRec> ShippedGroupSemiGlobalTable()
{
    return {{0x7FB95B4F, 0x7FE6EE0D}};
}

std::vector<tagGroupObjectRec> ShippedGroupObjectNameTable()
{
    return {{0x7FA516A2, "Zits Tracker"}};
}

std::vector<tagObjectGuidRec> ShippedObjectGuidTable()
{
    return {{0x7F8FC264, 0x0D6B4BB9, "Zits Controller"}};
}

std::vector<tagGlobalBHavRec> ShippedGlobalBHavNames()
{
    std::vector<tagGlobalBHavRec> rows(kGlobalBHavCount);
    rows[0x100 - kFirstGlobalTree] = {4, "Balloon - Display Speech Balloon (w/X) of GUID"};
    rows[0x101 - kFirstGlobalTree] = {0, "Object in Hand - Remove Objects"};
    rows[0x110 - kFirstGlobalTree] = {0, "Standard Entry"};
    rows[0x621 - kFirstGlobalTree] = {4, "Enthusiasm - Boost (Absolute)"};
    return rows;
}
