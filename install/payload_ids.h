#pragma once
// Resource ids of the three embedded payloads (RCDATA). Included by the
// generated payloads.rc and by install/payloads.cpp; plain defines so the
// resource compiler reads it too.
#define IDR_PROGRAM_ARCHIVE 9001
#define IDR_DATABASE_ARCHIVE 9002
#define IDR_DRIVER_PACKAGE 9003
// The payloads' checksum table (install/payload_integrity.h), made by the
// build from the same files.
#define IDR_PAYLOAD_CHECKSUMS 9004
