/* HELLO: greets the user and shows the command line it was started with. */
#include "os.h"
#include "stdio.h"

int main(void) {
  const char* command;
  os_getenv(&command, 0, 0);
  printf("Hello from the ARM coprocessor.\n");
  printf("Command line: %s\n", command);
  return 0;
}
