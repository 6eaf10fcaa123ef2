// The setup program's entry routine.
#include "platform/ui/toolkit.h"
#include "wizard/globals.h"

int main() {
  ui::initialise();
  ui::register_exit_routine(wizard::ReleaseGlobals);  // before StartUp, runs however the process ends
  wizard::StartUp();
  ui::run_message_loop();  // normally nothing is left open: the window was modal
  return 0;
}
