#include "VaricodeTables.h"

// Definition order is construction order within this file: the composed
// expressions come after the patterns they are made of.

namespace Varicode {

const QString alphabet = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ+-./?");
const QString alphabet72 =
    QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-+/?.");

const QString grid_pattern =
    QStringLiteral(R"((?<grid>[A-X]{2}[0-9]{2}(?:[A-X]{2}(?:[0-9]{2})?)*)+)");
const QString base_callsign_pattern = QStringLiteral(
    R"((?<callsign>\b(?<base>([0-9A-Z])?([0-9A-Z])([0-9])([A-Z])?([A-Z])?([A-Z])?)(?<portable>[/][P])?\b))");
const QString compound_callsign_pattern = QStringLiteral(
    R"((?<callsign>(?:[@]?|\b)(?<extended>[A-Z0-9\/@][A-Z0-9\/]{0,2}[\/]?[A-Z0-9\/]{0,3}[\/]?[A-Z0-9\/]{0,3})\b))");
const QString pack_callsign_pattern =
    QStringLiteral(R"(([0-9A-Z ])([0-9A-Z])([0-9])([A-Z ])([A-Z ])([A-Z ]))");

const QString alphanumeric = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ /@");

const QMap<QString, int> directed_cmds = {
    {" HEARTBEAT", -1},
    {" HB", -1},
    {" CQ", -1},
    {" SNR?", 0},
    {"?", 0},
    {" DIT DIT", 1},
    {" NACK", 2},
    {" HEARING?", 3},
    {" GRID?", 4},
    {">", 5},
    {" STATUS?", 6},
    {" STATUS", 7},
    {" HEARING", 8},
    {" MSG", 9},
    {" MSG TO:", 10},
    {" QUERY", 11},
    {" QUERY MSGS", 12},
    {" QUERY MSGS?", 12},
    {" QUERY CALL", 13},
    {" ACK", 14},
    {" GRID", 15},
    {" INFO?", 16},
    {" INFO", 17},
    {" FB", 18},
    {" HW CPY?", 19},
    {" SK", 20},
    {" RR", 21},
    {" QSL?", 22},
    {" QSL", 23},
    {" CMD", 24},
    {" SNR", 25},
    {" NO", 26},
    {" YES", 27},
    {" 73", 28},
    {" HEARTBEAT SNR", 29},
    {" AGN?", 30},
    {"  ", 31},
    {" ", 31},
};

const QSet<int> allowed_cmds = {-1, 0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
const QSet<int> autoreply_cmds = {0, 2, 3, 4, 6, 9, 10, 11, 12, 13, 14, 16, 30};
const QSet<int> buffered_cmds = {5, 9, 10, 11, 12, 13, 15, 24};
const QSet<int> snr_cmds = {25, 29};
const QMap<int, int> checksum_cmds = {{5, 16},  {9, 16},  {10, 16}, {11, 16},
                                      {12, 16}, {13, 16}, {24, 16}, {15, 0}};

const QString callsign_pattern = QStringLiteral(R"((?<callsign>[@]?[A-Z0-9/]+))");
const QString optional_cmd_pattern = QStringLiteral(
    R"((?<cmd>\s?(?:AGN[?]|QSL[?]|HW CPY[?]|MSG TO[:]|SNR[?]|INFO[?]|GRID[?]|STATUS[?]|QUERY MSGS[?]|HEARING[?]|(?:(?:STATUS|HEARING|QUERY CALL|QUERY MSGS|QUERY|CMD|MSG|NACK|ACK|73|YES|NO|HEARTBEAT SNR|SNR|QSL|RR|SK|FB|INFO|GRID|DIT DIT)(?=[ ]|$))|[?> ]))?)");
const QString optional_grid_pattern = QStringLiteral(R"((?<grid>\s?[A-R]{2}[0-9]{2})?)");
const QString optional_num_pattern =
    QStringLiteral(R"((?<num>(?<=SNR)\s?[-+]?(?:3[01]|[0-2]?[0-9]))?)");

QRegularExpression compiledPattern(const QString& pattern)
{
    QRegularExpression re(pattern);
    re.optimize();
    return re;
}

const QRegularExpression directed_re =
    compiledPattern("^" + callsign_pattern + optional_cmd_pattern + optional_num_pattern);
const QRegularExpression heartbeat_re = compiledPattern(QStringLiteral(
    R"(^\s*(?<callsign>[@](?:ALLCALL|HB)\s+)?(?<type>CQ CQ CQ|CQ DX|CQ QRP|CQ CONTEST|CQ FIELD|CQ FD|CQ CQ|CQ|HB|HEARTBEAT(?!\s+SNR))(?:\s(?<grid>[A-R]{2}[0-9]{2}))?\b)"));
const QRegularExpression compound_re =
    compiledPattern(QStringLiteral(R"(^\s*[`])") + callsign_pattern + "(?<extra>" +
                    optional_grid_pattern + optional_cmd_pattern + optional_num_pattern + ")");

const QMap<QString, QString> hufftable = {
    {" ", "01"},       {"E", "100"},      {"T", "1101"},     {"A", "0011"},     {"O", "11111"},
    {"I", "11100"},    {"N", "10111"},    {"S", "10100"},    {"H", "00011"},    {"R", "00000"},
    {"D", "111011"},   {"L", "110011"},   {"C", "110001"},   {"U", "101101"},   {"M", "101011"},
    {"W", "001011"},   {"F", "001001"},   {"G", "000101"},   {"Y", "000011"},   {"P", "1111011"},
    {"B", "1111001"},  {".", "1110100"},  {"V", "1100101"},  {"K", "1100100"},  {"-", "1100001"},
    {"+", "1100000"},  {"?", "1011001"},  {"!", "1011000"},  {"\"", "1010101"}, {"X", "1010100"},
    {"0", "0010101"},  {"J", "0010100"},  {"1", "0010001"},  {"Q", "0010000"},  {"2", "0001001"},
    {"Z", "0001000"},  {"3", "0000101"},  {"5", "0000100"},  {"4", "11110101"}, {"9", "11110100"},
    {"8", "11110001"}, {"6", "11110000"}, {"7", "11101011"}, {"/", "11101010"},
};

namespace {

QMap<QString, quint32> reservedCallsigns()
{
    QStringList names = {"<....>",    "@ALLCALL",  "@ZUVIZEVO", "@DX/NA", "@DX/SA",
                         "@DX/EU",    "@DX/AS",    "@DX/AF",    "@DX/OC", "@DX/AN",
                         "@REGION/1", "@REGION/2", "@REGION/3"};
    for (int digit = 0; digit <= 9; ++digit)
        names << QStringLiteral("@GROUP/%1").arg(digit);
    names << "@COMMAND"
          << "@CONTROL"
          << "@NET"
          << "@NTS";
    for (int digit = 0; digit <= 4; ++digit)
        names << QStringLiteral("@RESERVE/%1").arg(digit);
    names << "@APRSIS"
          << "@RAGCHEW"
          << "@VELOX"
          << "@EMCOMM"
          << "@ARES"
          << "@MARS"
          << "@AMRRON"
          << "@RACES"
          << "@RAYNET"
          << "@RADAR"
          << "@SKYWARN"
          << "@CQ"
          << "@HB"
          << "@QSO"
          << "@QSOPARTY"
          << "@CONTEST"
          << "@FIELDDAY"
          << "@SOTA"
          << "@IOTA"
          << "@POTA"
          << "@QRP"
          << "@QRO";

    QMap<QString, quint32> calls;
    quint32 code = nbasecall;
    for (const QString& name : names)
        calls.insert(name, ++code);
    return calls;
}

} // namespace

const QMap<QString, quint32> basecalls = reservedCallsigns();

const QMap<int, QString> cqs = {{0, "CQ CQ CQ"}, {1, "CQ DX"}, {2, "CQ QRP"}, {3, "CQ CONTEST"},
                                {4, "CQ FIELD"}, {5, "CQ FD"}, {6, "CQ CQ"},  {7, "CQ"}};
const QMap<int, QString> hbs = {{0, "HB"}, {1, "HB"}, {2, "HB"}, {3, "HB"},
                                {4, "HB"}, {5, "HB"}, {6, "HB"}, {7, "HB"}};

const QMap<int, int> dbm2mw = {
    {0, 1},      {3, 2},       {7, 5},       {10, 10},     {13, 20},      {17, 50},    {20, 100},
    {23, 200},   {27, 500},    {30, 1000},   {33, 2000},   {37, 5000},    {40, 10000}, {43, 20000},
    {47, 50000}, {50, 100000}, {53, 200000}, {57, 500000}, {60, 1000000},
};

QString commandText(int code)
{
    // The map iterates in ascending text order, so the first hit is the text a
    // reverse lookup must give where a code has several.
    for (auto it = directed_cmds.cbegin(); it != directed_cmds.cend(); ++it) {
        if (it.value() == code)
            return it.key();
    }
    return {};
}

} // namespace Varicode
