/* What the demonstration partners answer the PC with: how many bytes of text came, and the
   text reversed, so that the PC's side shows both directions worked. */
#ifndef COPRO_DEMOS_REPLY_H
#define COPRO_DEMOS_REPLY_H

/* The text is read up to its zero, within `limit` bytes; its bytes are counted with the zero.
   The reply, zero-terminated, fills at most `size` bytes; returns its length with the zero. */
unsigned make_reply(const char* text, unsigned limit, char* reply, unsigned size);

#endif
