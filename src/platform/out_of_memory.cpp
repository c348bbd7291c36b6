/*
 * Writes the report line without allocating: a fixed head, the size in decimal, then a fixed tail;
 * a 20-digit size gives the longest line, 55 bytes.
 */
#include "platform/out_of_memory.h"

namespace quillmar::platform {

std::size_t out_of_memory_line(std::size_t size, char (&out)[64]) noexcept {
  std::size_t length = 0;
  for (const char* head = "memory allocation of "; *head != '\0'; ++head) out[length++] = *head;
  char digits[24];
  std::size_t count = 0;
  // A do-while, so a size of 0 still writes the one digit 0.
  do {
    digits[count++] = static_cast<char>('0' + size % 10);
    size /= 10;
  } while (size != 0);
  while (count != 0) out[length++] = digits[--count];
  for (const char* tail = " bytes failed\n"; *tail != '\0'; ++tail) out[length++] = *tail;
  return length;
}

}  // namespace quillmar::platform
