#pragma once
// The process's local time zone, pinned for its whole run. Without TZ the C library looks at
// /etc/localtime again (a file status call) on every conversion of a date to or from local time;
// a server hands every date back as text that is converted so, and reading ten million dates
// spent two thirds of its time in those calls. With TZ naming the same file the zone is read once.
// Call first thing in main(), before any thread starts: it may set an environment variable.

void pinLocalTimeZone();
