// Printer DCs over the recording test modules: the driver calls and document events of a DC's
// life, its documents, resets, capabilities and escapes, and a driver's bytes in the spool job.
#include <sys/wait.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/gdi/gdi_inspect.h"
#include "platform/gdi/printer/doc_event.h"
#include "platform/gdi/testing/printer_fixture.h"
#include "platform/spooler/job_store.h"
#include "platform/spooler/winspool.h"

using gdi_recorder::settings;
using gdi_recorder::take;
using Calls = std::vector<std::string>;

namespace {

std::string file_text(const std::string& path)
{
    // Binary mode keeps line ends and zero bytes as they are. A file that cannot be opened reads
    // as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

DOCINFOW doc_info(const char16_t* name)
{
    // With no output name the job goes to the printer's port. The name is borrowed, so it must
    // last as long as the structure is used.
    return DOCINFOW{sizeof(DOCINFOW), name, nullptr, nullptr, 0};
}

Calls concat(std::initializer_list<Calls> parts)
{
    Calls out;
    for (const Calls& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The calls that enable PDEV number `pdev` with the DEVMODE the module handed out.
Calls enabling(int pdev, const std::string& handed)
{
    const std::string id = "#" + std::to_string(pdev);
    // The numbers mirror the call in enable_device: the count of hatch patterns, then the sizes of
    // the capability and information structures. "(handed)" marks the DEVMODE that the
    // user-interface module gave out.
    return {"DrvEnablePDEV " + id + " devmode=" + handed + " (handed) device=Recording Printer patterns=6 caps=320 info=312",
            "DrvCompletePDEV " + id, "DrvEnableSurface " + id};
}

// The calls of creating the first DC of the driver.
Calls creation(const std::string& devmode = "none", const std::string& handed = "handed 1")
{
    // Event 1 has no DC and precedes the driver's loading; event 2 follows the enabled surface.
    // The defaults fit the first DC of a freshly reset recorder made without a DEVMODE.
    return concat({{"event 1 WINSPOOL Recording Printer devmode=" + devmode + " without dc", "DrvEnableDriver 0x20000 16"},
                   enabling(1, handed),
                   {"event 2 devmode=" + handed}});
}

Calls deletion(int pdev = 1)
{
    const std::string id = "#" + std::to_string(pdev);
    // This fits the last DC of the driver, since DrvDisableDriver is called only then. The PDEV
    // number is a parameter because a reset moves the DC to another one.
    return {"event 10", "DrvDisableSurface " + id, "DrvDisablePDEV " + id, "DrvDisableDriver"};
}

class PrinterDc : public RecordingPrinter {};

TEST_F(PrinterDc, DocumentOfTwoPagesGivesTheDriverCallsAndEventsInOrder)
{
    // The count is taken before the DC exists, so the same count after DeleteDC shows that the
    // DC's life left no GDI object.
    const std::size_t baseline = gdi::live_objects();
    HDC dc = create();
    ASSERT_NE(dc, nullptr) << GetLastError();
    // The handle is noted while the DC lives, to be tried again once DeleteDC has closed it.
    HANDLE printer = gdi_recorder::event_printer();
    EXPECT_NE(printer, nullptr);
    EXPECT_EQ(gdi_recorder::driver_printer(), printer) << "the driver's hDriver is the DC's printer handle";
    DOCINFOW info = doc_info(u"two pages");
    const int job = StartDocW(dc, &info);
    ASSERT_GT(job, 0) << GetLastError();
    for (int page = 0; page < 2; ++page) {
        EXPECT_GT(StartPage(dc), 0);
        EXPECT_GT(EndPage(dc), 0);
    }
    EXPECT_GT(EndDoc(dc), 0);
    EXPECT_TRUE(DeleteDC(dc));

    const std::string id = std::to_string(job);
    // Each page step is announced to the module before the driver is called, and both pages stay
    // on PDEV #1.
    const Calls page = {"event 6", "DrvStartPage #1", "event 7", "DrvSendPage #1"};
    // StartDocW raises one event before the driver call and one after it, the second with the job
    // id; EndDoc brackets DrvEndDoc the same way.
    EXPECT_EQ(joined(take()), joined(concat({creation(),
                                             {"event 5 doc=two pages", "DrvStartDoc #1 doc=two pages job=" + id,
                                              "event 13 job=" + id},
                                             page, page, {"event 8", "DrvEndDoc #1", "event 12"}, deletion()})));
    std::optional<spooler::JobRecord> spooled = spooler::store_find_job(kPrinter, static_cast<DWORD>(job));
    ASSERT_TRUE(spooled);
    EXPECT_EQ(spooled->total_pages, 2u);
    EXPECT_EQ(spooled->document, u"two pages");
    EXPECT_EQ(spooled->status & JOB_STATUS_SPOOLING, 0u) << "the job waits to be sent";
    DWORD needed = 0;
    // An open handle would fail this size query too, but with ERROR_INSUFFICIENT_BUFFER. The error
    // code is what shows that the handle is closed.
    EXPECT_FALSE(GetPrinterW(printer, 2, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE) << "the DC's printer handle is closed with it";
    EXPECT_EQ(gdi::live_objects(), baseline) << "no surface, palette or device is left behind";
}

TEST_F(PrinterDc, AbortedDocumentLeavesNoJob)
{
    struct Case {
        const char* what;
        bool abort_doc;  // else DeleteDC aborts the open document
    };
    for (const Case& c : {Case{"AbortDoc", true}, Case{"DeleteDC", false}}) {
        // The reset starts the recorder's numbering again, so both rounds can expect PDEV #1 and
        // "handed 1".
        gdi_recorder::reset();
        HDC dc = create();
        ASSERT_NE(dc, nullptr);
        DOCINFOW info = doc_info(u"dropped");
        const int job = StartDocW(dc, &info);
        ASSERT_GT(job, 0);
        ASSERT_GT(StartPage(dc), 0);
        if (c.abort_doc) {
            EXPECT_GT(AbortDoc(dc), 0);
            EXPECT_EQ(EndDoc(dc), SP_ERROR) << "no document is left to end";
        }
        EXPECT_TRUE(DeleteDC(dc));
        const std::string id = std::to_string(job);
        // Both ways must give the same list. The page left open is not sent: there is no event 7
        // and no DrvSendPage, just the abort. The EndDoc refused after AbortDoc adds no call
        // either.
        EXPECT_EQ(joined(take()),
                  joined(concat({creation(),
                                 {"event 5 doc=dropped", "DrvStartDoc #1 doc=dropped job=" + id, "event 13 job=" + id,
                                  "event 6", "DrvStartPage #1", "event 9", "DrvEndDoc #1 abort"},
                                 deletion()})))
            << c.what;
        EXPECT_FALSE(spooler::store_find_job(kPrinter, static_cast<DWORD>(job))) << c.what;
    }
}

TEST_F(PrinterDc, ResetEnablesANewPdevInPlaceOfTheOldOne)
{
    DEVMODEW first = named_devmode("first");
    DEVMODEW second = named_devmode("second");
    HDC dc = create(&first);
    ASSERT_NE(dc, nullptr);
    DOCINFOW info = doc_info(u"reset");
    const int job = StartDocW(dc, &info);
    ASSERT_GT(job, 0);
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndPage(dc), 0);
    // The calls so far are dropped, so the next comparison starts at ResetDCW.
    take();
    EXPECT_EQ(ResetDCW(dc, &second), dc);
    // PDEV #2 is fully enabled before DrvResetPDEV sees both, and only then is #1 disabled. Event
    // 4 comes last and names the DEVMODE to free.
    EXPECT_EQ(joined(take()), joined(concat({{"event 3 devmode=second"}, enabling(2, "handed 2"),
                                             {"DrvResetPDEV #1 #2", "DrvDisableSurface #1", "DrvDisablePDEV #1",
                                              "event 4 devmode=handed 2"}})));
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    EXPECT_EQ(joined(take()), joined({"event 6", "DrvStartPage #2", "event 7", "DrvSendPage #2", "event 8",
                                      "DrvEndDoc #2", "event 12"}))
        << "the document goes on on the new PDEV";

    // A reset the driver refuses leaves the DC on the PDEV it had.
    settings().fail_reset_pdev = true;
    EXPECT_EQ(ResetDCW(dc, &first), nullptr);
    // This time the new PDEV #3 is disabled and #2 stays. Event 4 is still raised, because the
    // module handed out a DEVMODE for this attempt as well.
    EXPECT_EQ(joined(take()), joined(concat({{"event 3 devmode=first"}, enabling(3, "handed 3"),
                                             {"DrvResetPDEV #2 #3", "DrvDisableSurface #3", "DrvDisablePDEV #3",
                                              "event 4 devmode=handed 3"}})));
    EXPECT_TRUE(DeleteDC(dc));
    // Deleting PDEV #2 confirms that the refused reset left the DC there.
    EXPECT_EQ(joined(take()), joined(deletion(2)));
}

TEST_F(PrinterDc, TheDevmodeOfTheApplicationReachesTheDriverWhenTheModuleHandsOutNone)
{
    // The handed pointer stays null, so create_printer_dc falls back to the DEVMODE passed by the
    // caller.
    settings().hand_out_devmode = false;
    DEVMODEW mine = named_devmode("application");
    HDC dc = create(&mine);
    ASSERT_NE(dc, nullptr);
    const Calls calls = take();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], "event 1 WINSPOOL Recording Printer devmode=application without dc");
    // Index 1 is DrvEnableDriver, so the PDEV call stands at index 2. Without "(handed)" the
    // DEVMODE is the application's own.
    EXPECT_EQ(calls[2], "DrvEnablePDEV #1 devmode=application device=Recording Printer patterns=6 caps=320 info=312");
    // The closing event is raised even with nothing to free.
    EXPECT_EQ(calls.back(), "event 2 devmode=none");
    EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(PrinterDc, ThePrintersOwnDevmodeServesADcMadeWithoutOne)
{
    // The stored DEVMODE claims more private bytes than it has: only what is there is read.
    DEVMODEW stored = named_devmode("stored");
    stored.dmDriverExtra = 4000;
    spooler::PrinterRecord printer = *spooler::store_find_printer(kPrinter);
    const auto* bytes = reinterpret_cast<const BYTE*>(&stored);
    // The record holds just sizeof stored bytes, although the structure now claims 4000 more, so
    // printer_facts has to cut the copy short.
    printer.devmode.assign(bytes, bytes + sizeof stored);
    spooler::store_put_printer(printer);
    HDC dc = create();
    ASSERT_NE(dc, nullptr);
    // The name in event 1 shows that the printer's DEVMODE was used as the initial one and that
    // its front part came through whole.
    EXPECT_EQ(take().front(), "event 1 WINSPOOL Recording Printer devmode=stored without dc");
    EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(PrinterDc, DeviceCapsAnswerTheDriversGdiinfo)
{
    HDC dc = create();
    ASSERT_NE(dc, nullptr);
    // Horizontal and vertical values differ in each pair, such as 600 and 601 for LOGPIXELSX and
    // LOGPIXELSY, so swapped fields would show.
    const struct {
        int index;
        int value;
    } cases[] = {
        {DRIVERVERSION, 0x400}, {TECHNOLOGY, DT_RASPRINTER}, {HORZSIZE, 203},        {VERTSIZE, 290},
        {HORZRES, 4800},        {VERTRES, 6840},             {BITSPIXEL, 24},        {PLANES, 1},
        {NUMCOLORS, 0xFFFFFF},  {TEXTCAPS, 0x19F7},          {ASPECTX, 600},         {ASPECTY, 602},
        {ASPECTXY, 848},        {LOGPIXELSX, 600},           {LOGPIXELSY, 601},      {PHYSICALWIDTH, 4960},
        {PHYSICALHEIGHT, 7016}, {PHYSICALOFFSETX, 100},      {PHYSICALOFFSETY, 120}, {SHADEBLENDCAPS, 0x5A},
        {NUMFONTS, 0},          {CLIPCAPS, CP_RECTANGLE},    {NUMPENS, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(GetDeviceCaps(dc, c.index), c.value) << "index " << c.index;
    EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(PrinterDc, TwoDcsShareOneEnabledDriverAndHaveAPrinterHandleEach)
{
    HDC first = create();
    // The recorder reports the handle of the latest driver call, so it must be read before the
    // second DC is made.
    HANDLE first_printer = gdi_recorder::driver_printer();
    HDC second = create();
    HANDLE second_printer = gdi_recorder::driver_printer();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first_printer, second_printer);
    Calls calls = take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "DrvEnableDriver 0x20000 16"), 1) << joined(calls);
    EXPECT_TRUE(DeleteDC(first));
    calls = take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "DrvDisableDriver"), 0) << "the second DC still uses it";
    EXPECT_TRUE(DeleteDC(second));
    EXPECT_EQ(take().back(), "DrvDisableDriver");
    // The next DC loads the module again and enables it again.
    HDC again = create();
    ASSERT_NE(again, nullptr);
    // Index 0 is event 1, so the renewed DrvEnableDriver is expected at index 1.
    EXPECT_EQ(take()[1], "DrvEnableDriver 0x20000 16");
    EXPECT_TRUE(DeleteDC(again));
}

TEST_F(PrinterDc, AFailingEventFailsItsCallAndTheDriverStepAfterItIsNotMade)
{
    struct Case {
        int event;
        const char* missing;  // the driver call the failure keeps from happening, or none
    };
    // The entry with a line end matches only the plain DrvEndDoc call, not the one recorded with
    // "abort". A null entry means the event comes after its driver step, so there is no call to
    // look for.
    const Case cases[] = {
        {DOCUMENTEVENT_CREATEDCPRE, "DrvEnablePDEV"}, {DOCUMENTEVENT_CREATEDCPOST, nullptr},
        {DOCUMENTEVENT_STARTDOC, "DrvStartDoc"},      {DOCUMENTEVENT_STARTDOCPOST, nullptr},
        {DOCUMENTEVENT_STARTPAGE, "DrvStartPage"},    {DOCUMENTEVENT_ENDPAGE, "DrvSendPage"},
        {DOCUMENTEVENT_ENDDOC, "DrvEndDoc #1\n"},     {DOCUMENTEVENT_ENDDOCPOST, nullptr},
        {DOCUMENTEVENT_ABORTDOC, "DrvEndDoc"},
    };
    for (const Case& c : cases) {
        gdi_recorder::reset();
        settings().failing_event = c.event;
        const std::string what = "event " + std::to_string(c.event);
        HDC dc = create();
        // Only the two creation events can keep the DC from being made; every other case needs a
        // live DC to reach its event.
        const bool creation_fails = c.event == DOCUMENTEVENT_CREATEDCPRE || c.event == DOCUMENTEVENT_CREATEDCPOST;
        EXPECT_EQ(dc == nullptr, creation_fails) << what;
        if (!dc) {
            EXPECT_EQ(GetLastError(), ERROR_CANCELLED) << what;
        }
        bool failed = dc == nullptr;
        int job = 0;
        if (dc) {
            DOCINFOW info = doc_info(u"failing");
            job = StartDocW(dc, &info);
            const bool start_fails = c.event == DOCUMENTEVENT_STARTDOC || c.event == DOCUMENTEVENT_STARTDOCPOST;
            EXPECT_EQ(job == SP_ERROR, start_fails) << what;
            failed = failed || job == SP_ERROR;
            if (job > 0) {
                const int started = StartPage(dc);
                const int ended = EndPage(dc);
                const int closed = c.event == DOCUMENTEVENT_ABORTDOC ? AbortDoc(dc) : EndDoc(dc);
                EXPECT_EQ(started == SP_ERROR, c.event == DOCUMENTEVENT_STARTPAGE) << what;
                // A refused StartPage leaves no page open, so EndPage fails in that case too.
                EXPECT_EQ(ended == SP_ERROR, c.event == DOCUMENTEVENT_STARTPAGE || c.event == DOCUMENTEVENT_ENDPAGE)
                    << what << ": no page, or a page not ended";
                // Events numbered from ENDPAGE up fail the closing call. With 7 the page is still
                // open and EndDoc has to end it first, which fails again; 8, 9 and 12 are events
                // of the closing call itself. A refused StartPage, 6, leaves a document that
                // closes normally.
                EXPECT_EQ(closed == SP_ERROR, c.event >= DOCUMENTEVENT_ENDPAGE) << what;
                failed = failed || started == SP_ERROR || ended == SP_ERROR || closed == SP_ERROR;
            }
        }
        EXPECT_TRUE(failed) << what;
        // The calls are taken before DeleteDC, whose own abort of an open document records a
        // DrvEndDoc that would spoil the search.
        const std::string before = joined(take());
        if (c.missing) {
            EXPECT_EQ(before.find(c.missing), std::string::npos) << what << "\n" << before;
        }
        if (c.event == DOCUMENTEVENT_STARTDOC || c.event == DOCUMENTEVENT_STARTDOCPOST) {
            EXPECT_TRUE(spooler::store_jobs(kPrinter).empty()) << what << ": no job is left";
        }
        if (dc) {
            // This holds for a failing ABORTDOC event too, because delete_printer_dc forces its
            // abort.
            EXPECT_TRUE(DeleteDC(dc)) << what << ": DeleteDC always deletes";
        }
        // Whatever failed, the module's DEVMODE and record are given back and the driver released.
        const std::string calls = before + joined(take());
        // After a refused event 1 the rendering module was never loaded, so no DrvDisableDriver
        // can be expected. Event 10 is due in every case.
        if (c.event != DOCUMENTEVENT_CREATEDCPRE) {
            EXPECT_NE(calls.find("DrvDisableDriver"), std::string::npos) << what << "\n" << calls;
        }
        EXPECT_NE(calls.find("event 10"), std::string::npos) << what << "\n" << calls;
    }
}

TEST_F(PrinterDc, ADriverThatCannotBeMadeLeavesNothingBehind)
{
    // The driver reports no PDEV, so the list has no DrvDisablePDEV and no DrvDisableSurface. The
    // module still gets events 2 and 10, both without a DC, before the driver is released.
    settings().fail_enable_pdev = true;
    EXPECT_EQ(create(), nullptr);
    EXPECT_EQ(joined(take()),
              joined({"event 1 WINSPOOL Recording Printer devmode=none without dc", "DrvEnableDriver 0x20000 16",
                      "DrvEnablePDEV #1 devmode=handed 1 (handed) device=Recording Printer patterns=6 caps=320 info=312",
                      "event 2 devmode=handed 1 without dc", "event 10 without dc", "DrvDisableDriver"}));

    // The user-interface module exists and only the rendering module is missing, so events are
    // raised although no driver call is made.
    install_driver(u"Missing Driver", u"c:\\drivers\\missing.dll", module("gdi_recording_ui.so"));
    add_printer(u"Missing", u"Missing Driver");
    EXPECT_EQ(create(nullptr, u"Missing"), nullptr);
    // The loading error must survive the two events raised after it, which is the work of
    // ErrorKeeper.
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(joined(take()), joined({"event 1 WINSPOOL Missing devmode=none without dc",
                                      "event 2 devmode=handed 2 without dc", "event 10 without dc"}));

    // An unknown name fails when the printer is opened, before a module is loaded.
    EXPECT_EQ(create(nullptr, u"No Such Printer"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
}

TEST_F(PrinterDc, ADriverWithoutUserInterfaceModuleRaisesNoEvents)
{
    // The empty config file name means that no user-interface module is loaded.
    install_driver(u"Bare Driver", module("gdi_recording_driver.so"), u"");
    add_printer(u"Bare", u"Bare Driver");
    HDC dc = create(nullptr, u"Bare");
    ASSERT_NE(dc, nullptr);
    DOCINFOW info = doc_info(u"bare");
    ASSERT_GT(StartDocW(dc, &info), 0);
    ASSERT_GT(EndDoc(dc), 0);
    EXPECT_TRUE(DeleteDC(dc));
    // Searching backwards from position 0 can match only at the start of the text, so this tests
    // for the prefix "event".
    for (const std::string& call : take()) EXPECT_EQ(call.rfind("event", 0), std::string::npos) << call;
}

TEST_F(PrinterDc, EscapesReachTheDriverWithTheCallersSizesAndBuffers)
{
    HDC dc = create();
    ASSERT_NE(dc, nullptr);
    take();
    char out[12];
    std::memset(out, 0, sizeof out);
    // The recorded driver answers the sum of both sizes: 3 + 8 = 11 here, 4 + 4 = 8 for the copy
    // count and 2 + 0 = 2 for the last escape.
    EXPECT_EQ(ExtEscape(dc, 0x5002, 3, "xyz", 8, out), 11);
    // The buffer has 12 bytes but only 8 are offered, so the last 4 must keep their zeros.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(static_cast<BYTE>(out[i]), i < 8 ? 0xA5 : 0) << i;
    int copies = 3, taken = 0;
    // Escape takes no output size from its caller; the table gives this escape the 4 bytes of an
    // int.
    EXPECT_EQ(Escape(dc, SETCOPYCOUNT, sizeof copies, reinterpret_cast<LPCSTR>(&copies), &taken), 8);
    EXPECT_EQ(Escape(dc, 4210, 2, "ab", out), 2) << "an escape of unknown output gets none";
    // The recorder prints escapes in decimal: 0x5002 is 20482. The copy count 3 appears as its
    // four raw bytes, which need an explicit string length because of the zeros.
    EXPECT_EQ(joined(take()),
              joined({"event 11 escape=20482 in=3 out=8 with buffer", "DrvEscape #1 escape=20482 in=3 xyz out=8 with buffer",
                      "event 11 escape=17 in=4 out=4 with buffer",
                      std::string("DrvEscape #1 escape=17 in=4 ") + std::string("\x03\0\0\0", 4) + " out=4 with buffer",
                      "event 11 escape=4210 in=2 out=0 with buffer", "DrvEscape #1 escape=4210 in=2 ab out=0 with buffer"}));

    settings().failing_event = DOCUMENTEVENT_ESCAPE;
    EXPECT_EQ(ExtEscape(dc, 0x5002, 0, nullptr, 0, nullptr), SP_ERROR);
    EXPECT_EQ(joined(take()), joined({"event 11 escape=20482 in=0 out=0"})) << "the driver is not asked";
    settings().failing_event = 0;

    // The module's own escapes from inside an event go to the driver without another event.
    settings().escape_in_startdoc = 0x5020;
    DOCINFOW info = doc_info(u"escaping");
    const int job = StartDocW(dc, &info);
    ASSERT_GT(job, 0);
    const Calls calls = take();
    ASSERT_GE(calls.size(), 2u);
    // The escape stands before event 5 in the list since it is made inside that event. No event 11
    // appears, because raise_document_event is already in an event of this DC. 0x5020 prints as
    // 20512.
    EXPECT_EQ(calls[0], "DrvEscape #1 escape=20512 in=3 abc out=0");
    EXPECT_EQ(calls[1], "event 5 doc=escaping escape answered 3");
    EXPECT_EQ(AbortDoc(dc), 1);
    EXPECT_TRUE(DeleteDC(dc));

    HDC display = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    // The answer is 0 and not SP_ERROR, since printer_dc turns the handle down before the sizes or
    // a driver are looked at.
    EXPECT_EQ(ExtEscape(display, 0x5002, 0, nullptr, 0, nullptr), 0) << "the display has no driver to ask";
    EXPECT_TRUE(DeleteDC(display));
}

TEST_F(PrinterDc, TheSpoolJobHoldsExactlyTheDriversBytesAndTheSpoolerHostPrintsThem)
{
    // The lengths are explicit so that zero bytes count. Here 20 takes in the literal's
    // terminating zero after its 19 characters; the page bytes have a zero and a 0xff in the
    // middle. Handling them as text anywhere on the way would change the job.
    settings().document_bytes = std::string("\x1b%-12345X@PJL JOB\r\n", 20);
    settings().page_bytes = std::string("page\0\xff\n", 7);
    settings().end_bytes = "end of job";
    HDC dc = create();
    ASSERT_NE(dc, nullptr);
    DOCINFOW info = doc_info(u"bytes");
    const int job = StartDocW(dc, &info);
    ASSERT_GT(job, 0);
    for (int page = 0; page < 2; ++page) {
        ASSERT_GT(StartPage(dc), 0);
        ASSERT_GT(EndPage(dc), 0);
    }
    ASSERT_GT(EndDoc(dc), 0);
    ASSERT_TRUE(DeleteDC(dc));
    // The recording driver notes a failed write in its call list, so a short job is traced to its
    // cause here.
    for (const std::string& call : take()) EXPECT_NE(call, "WritePrinter failed");
    // The order is that of the document's life: its start, one block for each of the two pages,
    // then its end.
    const std::string expected = settings().document_bytes + settings().page_bytes + settings().page_bytes +
                                 settings().end_bytes;
    EXPECT_EQ(file_text(spooler::store_spool_file(static_cast<DWORD>(job))), expected);

    // The host runs as a process of its own, so the test's state directory is passed in the
    // environment. The printer name is quoted for its space, and the output goes to a file shown
    // if the run fails.
    const std::string command = "PACKAGE_STATE_DIR=" + dir_ + " " + GDI_TEST_BIN_DIR +
                                "/spooler_host --no-language-monitor --job 'Recording Printer' " + std::to_string(job) +
                                " > " + dir_ + "/host.out 2>&1";
    const int status = std::system(command.c_str());
    // The result of system is a wait status, so a normal exit is checked before the exit code is
    // read.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << file_text(dir_ + "/host.out");
    EXPECT_EQ(file_text(dir_ + "/port.prn"), expected) << "the port got the job's bytes and nothing else";
}

}  // namespace
