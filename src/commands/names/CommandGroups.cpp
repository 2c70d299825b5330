#include "commands/names/CommandGroups.h"

#include <array>

namespace vel {

namespace {

// File
constexpr int kGroup0[] = { 100, 105, 1000, 1001, 1002, 1006, 1004, 643, 120, 121, 124, 1260, 1270, 125,
    15500, 180, 200, 205, 231, 232, 230, 202, 203, 235, 220, 225, 233, 122, 123, 240, 260, 265, 12310, 290,
    280, 300, 305, 320, 325, 140, 170, 160, 1311, 1312, 360 };
// Edit
constexpr int kGroup1[] = { 3840, 3860, 3880, 3900, 3340, 3420, 3360, 3380, 3400, 3640, 3641, 3645, 3647,
    3646, 3648, 4500, 3820, 4510, 4511, 5065, 5066, 5067, 5068, 5069, 5070, 3200, 3220, 3280, 3240, 3260,
    3300, 3320, 3740, 3760, 3785, 3780, 3800, 3805, 3810, 8050, 3500, 3745, 3680, 5250, 4040, 3980, 4000,
    4020, 4025, 4030, 4035, 3920, 3925, 3930, 3931, 3936, 3935, 3720, 3960, 3940, 6400, 3440, 3445, 3480,
    3460, 3485 };
// Font
constexpr int kGroup2[] = { 212100, 12060, 212200, 12080, 12260, 12280, 12300, 12120, 12140, 12160, 12161,
    12162, 12163, 12164, 12167, 12165, 12166, 12168, 12169, 12150, 12170, 12171, 704, 705, 702, 12180, 12200,
    12380, 12400, 12215, 12210, 12285, 12360, 12340, 12240, 12220, 12020, 12040, 3510, 3511, 12320, 12000 };
// Paragraph
constexpr int kGroup3[] = { 209050, 9060, 9310, 9080, 9081, 9082, 9083, 9320, 9321, 9322, 9120, 9100, 9170,
    9140, 9160, 9235, 9240, 9243, 9246, 9250, 9251, 9255, 9256, 9180, 9200, 9220, 9300, 9270, 9271, 9272,
    9273, 9274, 9280, 9285, 9315, 209150, 9020, 9040, 3510, 3511, 9260, 9000 };
// Insert
constexpr int kGroup4[] = { 3580, 3000, 3001, 3002, 3003, 3007, 3025, 3026, 3027, 3008, 3009, 3010, 3011,
    3012, 3014, 3015, 3016, 3017, 3018, 3019, 3020, 3021, 3022, 3080, 3081, 3082, 3083, 3540, 3560, 3520,
    3620, 3600, 3590, 3595, 15600, 5050, 5051, 5052, 4540, 4531, 4538, 15900, 4600, 5300, 5303, 5295, 3630,
    5000, 15750, 5100 };
// View
constexpr int kGroup5[] = { 206100, 6160, 6172, 6173, 6170, 6171, 6174, 6195, 6196, 703, 6200, 8139, 8140,
    8141, 8142, 8100, 8102, 8101, 8110, 4220, 6000, 8120, 7000, 6071, 6070, 6072, 6500, 7200, 6060, 6065,
    6020, 6080, 6081, 6100, 6140, 701, 8125, 90400, 90000, 90020, 90040, 90060, 90080, 90100, 90105, 90106,
    90107, 90108, 90109, 90110, 90111, 90112, 90113 };
// Tools
constexpr int kGroup6[] = { 800, 845, 816, 12440, 12445, 870, 875, 850, 860, 863, 864, 600, 880, 890, 1200,
    4120, 660, 620, 645, 642, 644, 641, 640, 647 };
// Hyperlink History
constexpr int kGroup10[] = { 4546, 4547, 4548 };
// Hyperlink
constexpr int kGroup11[] = { 4541, 4545, 4550, 4555, 4560, 4561, 4565 };
// Table of Contents
constexpr int kGroup12[] = { 4601, 4620, 4630, 4640, 4645, 4650, 4655 };
// Index
constexpr int kGroup13[] = { 5330, 5331, 5332, 5333, 5334, 5335 };
// Document Project
constexpr int kGroup14[] = { 1311, 1312, 1313, 1314, 1315, 1316 };
// Header & Footer
constexpr int kGroup15[] = { 7400, 7401, 7350, 3570, 3571, 15700, 7340, 7300, 7410 };
// Bulleted List
constexpr int kGroup16[] = { 9560, 9562, 9564, 9370, 9371, 9380, 9340, 9341, 9535, 9530, 9531, 9532 };
// Numbered List
constexpr int kGroup17[] = { 9561, 9563, 9565, 9372, 9373, 9381, 9342, 9343, 9536, 9350, 9351 };
// View Side By Side
constexpr int kGroup18[] = { 90405, 90401, 90402, 90403, 90406, 90407 };
// Table
constexpr int kGroup19[] = { 16000, 15950, 16100, 16170, 16180, 16110, 16111, 15940, 16150, 16156, 16155,
    16190, 16112, 16160, 16113 };
// Picture
constexpr int kGroup20[] = { 15000, 15001, 3700, 15045, 15046, 15049, 15047, 15092, 15093, 15090, 15091 };
// Horizontal Line
constexpr int kGroup21[] = { 15110, 15115, 15120 };
// Footnote
constexpr int kGroup22[] = { 5074, 5075, 5080, 5085, 5058, 5063 };
// Endnote
constexpr int kGroup23[] = { 5074, 5076, 5081, 5086, 5057, 5064 };
// Footnote & Endnote
constexpr int kGroup24[] = { 5074, 5059, 5080, 5085, 5081, 5086, 5062 };
// Section Break
constexpr int kGroup25[] = { 15640, 15641, 15642, 15643 };
// Spotlight
constexpr int kGroup26[] = { 8121, 8122 };
// Split
constexpr int kGroup27[] = { 8126, 8133, 8127, 8128 };
// Drop Cap
constexpr int kGroup28[] = { 15130, 15131, 15132 };
// Print Preview
constexpr int kGroup29[] = { 703, 291 };
// Help
constexpr int kGroup30[]
    = { 100000, 100070, 101210, 101120, 101121, 101125, 101122, 101123, 101124, 101220, 640 };

} // namespace

std::span<const int> CommandGroup(int group)
{
    switch (group) {
    case 0:
        return kGroup0;
    case 1:
        return kGroup1;
    case 2:
        return kGroup2;
    case 3:
        return kGroup3;
    case 4:
        return kGroup4;
    case 5:
        return kGroup5;
    case 6:
        return kGroup6;
    case 10:
        return kGroup10;
    case 11:
        return kGroup11;
    case 12:
        return kGroup12;
    case 13:
        return kGroup13;
    case 14:
        return kGroup14;
    case 15:
        return kGroup15;
    case 16:
        return kGroup16;
    case 17:
        return kGroup17;
    case 18:
        return kGroup18;
    case 19:
        return kGroup19;
    case 20:
        return kGroup20;
    case 21:
        return kGroup21;
    case 22:
        return kGroup22;
    case 23:
        return kGroup23;
    case 24:
        return kGroup24;
    case 25:
        return kGroup25;
    case 26:
        return kGroup26;
    case 27:
        return kGroup27;
    case 28:
        return kGroup28;
    case 29:
        return kGroup29;
    case 30:
        return kGroup30;
    default:
        return {};
    }
}

} // namespace vel
