#pragma once

#include <QtGlobal>

// What a report head's check may take, shared by the station that starts
// the check and the checking program that holds itself to it.
namespace HeadCheckLimits {

// The checking program's file name, beside the station's own program.
constexpr char ProgramName[] = "tonvela-headcheck";
// CPU time for the text's work (parse, layout at every width, painting),
// counted from the end of the program's start-up; the kernel ends the
// program when it is spent.
constexpr int WorkCpuSeconds = 1;
// CPU time for the start-up (platform, fonts) before the work's count
// begins: a start-up that takes longer is no start-up.
constexpr int StartCpuSeconds = 4;
// Address space of the whole program: the platform and the fonts take a
// few hundred megabytes of it, a head's document a few more.
constexpr qint64 AddressSpaceBytes = qint64(2) << 30;
// Wall-clock time the station waits for the answer: generous beside the
// CPU limits, for a busy machine; the program is then ended and waited for.
constexpr int WallMilliseconds = 20000;
// What the program writes once it has read the text under the work's
// limits, before it works on it: what ends it from then on is a judgement
// of the text.
constexpr char BegunAnswer[] = "begun\n";
// What the program writes when the work was done within its limits.
constexpr char DoneAnswer[] = "done";

} // namespace HeadCheckLimits
