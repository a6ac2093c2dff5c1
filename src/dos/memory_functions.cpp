// The memory functions the compiler calls for copies and fills, and the C++ library's headers
// for comparisons and searches. No header of the C library is included: in C++ it declares
// overloads of some of these names that the definitions would clash with.
#include <cstddef>

// The string instructions go by ES:DI and DS:SI, which are both the program's segment.
extern "C" void* memcpy(void* target, const void* source, std::size_t size) {
  void* to = target;
  asm volatile("rep movsb (%%esi), %%es:(%%edi)" : "+D"(to), "+S"(source), "+c"(size)::"memory");
  return target;
}

extern "C" void* memmove(void* target, const void* source, std::size_t size) {
  if (target <= source || size == 0) return memcpy(target, source, size);
  // Backwards from the last byte, so that an overlap is read before it is written.
  void* to = static_cast<char*>(target) + size - 1;
  const void* from = static_cast<const char*>(source) + size - 1;
  asm volatile("std\n\trep movsb (%%esi), %%es:(%%edi)\n\tcld"
               : "+D"(to), "+S"(from), "+c"(size)::"memory");
  return target;
}

extern "C" void* memset(void* target, int byte, std::size_t size) {
  void* to = target;
  asm volatile("rep stosb %%al, %%es:(%%edi)" : "+D"(to), "+c"(size) : "a"(byte) : "memory");
  return target;
}

extern "C" int memcmp(const void* a, const void* b, std::size_t size) {
  const auto* left = static_cast<const unsigned char*>(a);
  const auto* right = static_cast<const unsigned char*>(b);
  for (std::size_t i = 0; i < size; ++i) {
    if (left[i] != right[i]) return left[i] < right[i] ? -1 : 1;
  }
  return 0;
}

extern "C" void* memchr(const void* bytes, int byte, std::size_t size) {
  const auto* at = static_cast<const unsigned char*>(bytes);
  for (std::size_t i = 0; i < size; ++i) {
    if (at[i] == static_cast<unsigned char>(byte)) return const_cast<unsigned char*>(at + i);
  }
  return nullptr;
}

extern "C" std::size_t strlen(const char* text) {
  std::size_t length = 0;
  while (text[length] != '\0') ++length;
  return length;
}
