#include "console/break_key.h"

#include "dos/interrupts.h"

// The BIOS calls INT 1Bh when Ctrl+Break is pressed (having emptied the keyboard buffer; it
// puts a word 0 there after the call); DOS's own handler would have DOS end the program. This
// one only sets the break request, whose offset merivol_break_request holds. INT 23h is what
// DOS calls when it sees Ctrl+C: an IRET has DOS carry on, so that Ctrl+C ends nothing and is a
// key like any other. Both run inside the BIOS or DOS, with DS not the program's: they reach
// their data through CS.
extern "C" {
extern char merivol_on_ctrl_break[];
extern char merivol_on_ctrl_c[];
std::uint16_t merivol_break_request = 0;  // 0 while no request is watched
}
asm(R"(
        .pushsection .text.merivol_on_ctrl_break, "ax"
        .globl merivol_on_ctrl_break
merivol_on_ctrl_break:
        pushw   %bx
        movw    %cs:merivol_break_request, %bx
        testw   %bx, %bx
        jz      1f
        movb    $1, %cs:(%bx)
1:      popw    %bx
        iretw
        .globl merivol_on_ctrl_c
merivol_on_ctrl_c:
        iretw
        .popsection
)");

namespace merivol {
namespace {

constexpr std::uint8_t kCtrlBreakInterrupt = 0x1B;
constexpr std::uint8_t kCtrlCInterrupt = 0x23;

// The handling before the watch, given back by stop(); one watch at a time in the process.
dos::Vector system_ctrl_break;
dos::Vector system_ctrl_c;

}  // namespace

void BreakKey::watch(std::atomic<bool>& request) {
  stop();
  // The handler stores a 1 into the flag's one byte; print_line takes it with an XCHG.
  static_assert(sizeof(request) == 1);
  system_ctrl_break = dos::vector_of(kCtrlBreakInterrupt);
  system_ctrl_c = dos::vector_of(kCtrlCInterrupt);
  merivol_break_request = dos::offset_of(&request);
  dos::set_vector(kCtrlBreakInterrupt,
                  {dos::program_segment(), dos::offset_of(merivol_on_ctrl_break)});
  dos::set_vector(kCtrlCInterrupt, {dos::program_segment(), dos::offset_of(merivol_on_ctrl_c)});
  watching_ = true;
}

void BreakKey::disconnect() { merivol_break_request = 0; }

void BreakKey::stop() {
  if (!watching_) return;
  dos::set_vector(kCtrlBreakInterrupt, system_ctrl_break);
  dos::set_vector(kCtrlCInterrupt, system_ctrl_c);
  merivol_break_request = 0;
  watching_ = false;
}

}  // namespace merivol
