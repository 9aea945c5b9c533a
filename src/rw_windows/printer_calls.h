// The window system's calls by which the printer and clipboard drivers make and change their drawing contexts, draw
// their texts, begin and end their pages and jobs, ask the print dialog, find a printer's paper bins and follow a job
// in its queue: the ones whose failures the drivers must answer. The program always uses the system's own; a test puts
// one of its own in their place to make a call fail, and puts the system's back.
#pragma once

#include <windows.h>

#include <commdlg.h>
#include <winspool.h>

namespace kov {

struct rw_printer_calls {
    decltype(&CreateDCA) create_dc = CreateDCA;
    decltype(&ResetDCA) reset_dc = ResetDCA;
    decltype(&CreateMetaFileA) create_metafile = CreateMetaFileA;
    decltype(&TextOutA) text_out = TextOutA;
    decltype(&StartPage) start_page = StartPage;
    decltype(&EndPage) end_page = EndPage;
    decltype(&PrintDlgA) print_dialog = PrintDlgA;
    decltype(&StartDocA) start_doc = StartDocA;
    // How a job stands in its printer's queue after it has ended, which it leaves once printed, how the queue's first
    // job stands meanwhile, and what the job is asked to do there: stay once printed, go on, or go.
    decltype(&GetJobA) get_job = GetJobA;
    decltype(&EnumJobsA) enum_jobs = EnumJobsA;
    decltype(&SetJobA) set_job = SetJobA;
    // Whether the printer says something keeps it from printing meanwhile, and which port it prints to.
    decltype(&GetPrinterA) get_printer = GetPrinterA;
    // The paper bins a printer on a port has, and their names.
    decltype(&DeviceCapabilitiesA) device_capabilities = DeviceCapabilitiesA;
    // How long, in milliseconds, a queue in which nothing moves is waited for before the job is given up; while the
    // job that prints says it prints unhindered, on one page that may take long, the second.
    DWORD job_stall_ms = 60000;
    DWORD job_printing_stall_ms = 600000;
};

// The forms of the queue's answers: JOB_INFO_1A of a job (its status, position, document, user, machine and when the
// queue took it), PRINTER_INFO_2A of a printer (its port), PRINTER_INFO_6 of its status.
constexpr DWORD job_information_level = 1;
constexpr DWORD printer_details_level = 2;
constexpr DWORD printer_status_level = 6;
// A command to a job in its queue (set_job), with no information of the job changed: stay in the queue once printed,
// until it is let go, or go on; as the system's headers for older systems do not name them.
constexpr DWORD command_only_level = 0;
constexpr DWORD job_control_retain = 8;
constexpr DWORD job_control_release = 9;

// The calls the drivers make; the system's until a test replaces them.
rw_printer_calls& rw_printer_calls_in_use();

}  // namespace kov
