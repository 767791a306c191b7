/*
 * Turns a format and its arguments into characters, all of which pass through emit to the screen
 * or a buffer. format parses each conversion into a field, emit_number makes the digits, and
 * emit_padded adds sign and padding. The sink counts each character, stored or not, so the result
 * is the length of the whole text even when the buffer is too small. printf and snprintf only
 * collect their arguments for the v forms.
 */
#include <stdio.h>
#include <string.h>

#include "os.h"

/* Where formatted text goes: a buffer of size bytes, or putchar when buffer is null. count
   is what the whole text needs, as printf returns it. */
typedef struct sink {
  char* buffer;
  size_t size;
  size_t count;
} sink;

/* The last place in the buffer is kept for the terminator: with size 4, characters 0 to 2 are
   stored and later ones only counted. */
static void emit(sink* s, char c) {
  if (!s->buffer) {
    putchar(c);
  } else if (s->count + 1 < s->size) {
    s->buffer[s->count] = c;
  }
  ++s->count;
}

/* A negative n emits nothing, so emit_padded need not test for text wider than its field. */
static void emit_repeated(sink* s, char c, int n) {
  for (; n > 0; --n) emit(s, c);
}

typedef struct field {
  int left; /* '-' */
  int zero; /* '0' */
  int plus; /* '+' */
  int width;
  int precision; /* -1: none */
} field;

/* Text of length n, padded to the width. */
static void emit_padded(sink* s, const field* f, const char* prefix, const char* text, int n) {
  const int prefix_len = (int)strlen(prefix);
  const int pad = f->width - prefix_len - n;
  /* Spaces go before the sign and zeros after it: -42 in width 5 has a pad of 2 and gives "  -42"
     or, with the 0 flag, "-0042". */
  if (!f->left && !f->zero) emit_repeated(s, ' ', pad);
  while (*prefix) emit(s, *prefix++);
  if (!f->left && f->zero) emit_repeated(s, '0', pad);
  for (int i = 0; i < n; ++i) emit(s, text[i]);
  if (f->left) emit_repeated(s, ' ', pad);
}

static void emit_number(sink* s, field* f, unsigned long v, int negative, unsigned base,
                        const char* digits) {
  char text[32];
  int n = sizeof text;
  /* Digits come out lowest first, so text is filled from its end. Testing v after the body makes 0
     print as "0". */
  do {
    text[--n] = digits[v % base];
    v /= base;
  } while (v);
  if (f->precision >= 0) {
    while ((int)sizeof text - n < f->precision) text[--n] = '0';
    f->zero = 0;
  }
  emit_padded(s, f, negative ? "-" : f->plus ? "+" : "", text + n, (int)sizeof text - n);
}

static void format(sink* s, const char* p, va_list ap) {
  static const char lower[] = "0123456789abcdef", upper[] = "0123456789ABCDEF";
  for (; *p; ++p) {
    if (*p != '%') {
      emit(s, *p);
      continue;
    }
    field f = {0, 0, 0, 0, -1};
    /* p stays on the last character used and p[1] is the one looked at, so the outer ++p always
       moves on to fresh text. */
    for (;; ++p) {
      if (p[1] == '-') {
        f.left = 1;
      } else if (p[1] == '0') {
        f.zero = 1;
      } else if (p[1] == '+') {
        f.plus = 1;
      } else {
        break;
      }
    }
    if (p[1] == '*') {
      f.width = va_arg(ap, int);
      ++p;
    }
    for (; p[1] >= '0' && p[1] <= '9'; ++p) f.width = f.width * 10 + (p[1] - '0');
    if (p[1] == '.') {
      /* A point without digits means precision 0, which differs from -1, no precision at all. */
      f.precision = 0;
      for (++p; p[1] >= '0' && p[1] <= '9'; ++p) f.precision = f.precision * 10 + (p[1] - '0');
    }
    const int is_long = p[1] == 'l';
    if (is_long) ++p;
    const char conversion = *++p;
    if (f.left) f.zero = 0;
    switch (conversion) {
      case 'd':
      case 'i': {
        const long v = is_long ? va_arg(ap, long) : va_arg(ap, int);
        /* Negating as unsigned keeps the most negative long exact, where -v would overflow. */
        const unsigned long magnitude = v < 0 ? 0ul - (unsigned long)v : (unsigned long)v;
        emit_number(s, &f, magnitude, v < 0, 10, lower);
        break;
      }
      case 'u':
      case 'x':
      case 'X': {
        const unsigned long v = is_long ? va_arg(ap, unsigned long) : va_arg(ap, unsigned);
        /* The + flag applies to signed conversions only. */
        f.plus = 0;
        emit_number(s, &f, v, 0, conversion == 'u' ? 10 : 16, conversion == 'X' ? upper : lower);
        break;
      }
      case 'p':
        emit(s, '0');
        emit(s, 'x');
        f.plus = 0;
        emit_number(s, &f, (unsigned long)va_arg(ap, void*), 0, 16, lower);
        break;
      case 's': {
        const char* text = va_arg(ap, const char*);
        if (!text) text = "(null)";
        int n = 0;
        while (text[n] && (f.precision < 0 || n < f.precision)) ++n;
        /* Text is padded with spaces even if the 0 flag was given. */
        f.zero = 0;
        emit_padded(s, &f, "", text, n);
        break;
      }
      case 'c': {
        const char c = (char)va_arg(ap, int);
        f.zero = 0;
        emit_padded(s, &f, "", &c, 1);
        break;
      }
      case '%':
        emit(s, '%');
        break;
      default: /* not a conversion: shown as written */
        emit(s, '%');
        /* The format ended after the %. p is on the terminator, and going round the loop would
           step past it. */
        if (!conversion) return;
        emit(s, conversion);
        break;
    }
  }
}

/* An output error does not come back as a result: the os_ calls send it to the program's error
   handler. */
int putchar(int c) {
  if (c == '\n') {
    os_newline();
  } else {
    os_writec(c);
  }
  return (unsigned char)c;
}

int puts(const char* text) {
  while (*text) putchar(*text++);
  putchar('\n');
  return 0;
}

int vprintf(const char* format_text, va_list ap) {
  sink s = {0, 0, 0};
  format(&s, format_text, ap);
  return (int)s.count;
}

int printf(const char* format_text, ...) {
  va_list ap;
  va_start(ap, format_text);
  const int n = vprintf(format_text, ap);
  va_end(ap);
  return n;
}

int vsnprintf(char* buffer, size_t size, const char* format_text, va_list ap) {
  sink s = {buffer, size, 0};
  format(&s, format_text, ap);
  /* Ends the text, cut or not: "hello" with size 4 stores "hel", puts the zero at index 3 and
     returns 5. With size 0 there is no place even for the zero. */
  if (size) buffer[s.count < size ? s.count : size - 1] = 0;
  return (int)s.count;
}

int snprintf(char* buffer, size_t size, const char* format_text, ...) {
  va_list ap;
  va_start(ap, format_text);
  const int n = vsnprintf(buffer, size, format_text, ap);
  va_end(ap);
  return n;
}
