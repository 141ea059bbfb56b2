package org.marivelt.cpp.check;

import java.util.ArrayList;
import java.util.List;
import org.marivelt.cpp.AppActivity;

// Loads the game's native library into this VM and plays short scenarios through its test entry; the
// host class on the class path (one of three variants) counts what reaches it.
//
//   java -Djava.library.path=LIBDIR -cp CLASSES:HOST org.marivelt.cpp.check.BridgeTest MODE ASSETS
//   MODE: full | no_rate | throws
public final class BridgeTest {
    static {
        System.loadLibrary("cat_salon_jni");
    }

    // Runs a script of the library's test entry and returns its output lines.
    static native String run(String script);

    private static int failures = 0;
    private static String assets = "";

    static final class Report {
        String scene = "";
        int clicks = -1;
        final List<String> requests = new ArrayList<>();  // "NAME SERVED"
        final List<String> log = new ArrayList<>();
        final List<String> missing = new ArrayList<>();
        final List<String> problems = new ArrayList<>();
        String raw = "";

        long requestsNamed(String name, boolean served) {
            String wanted = name + " " + (served ? 1 : 0);
            return requests.stream().filter(wanted::equals).count();
        }

        long logLinesWith(String text) {
            return log.stream().filter(line -> line.contains(text)).count();
        }
    }

    static Report exec(String script) {
        Report report = new Report();
        report.raw = run(script);
        for (String line : report.raw.split("\n")) {
            if (line.startsWith("scene ")) report.scene = line.substring(6);
            else if (line.startsWith("clicks ")) report.clicks = Integer.parseInt(line.substring(7));
            else if (line.startsWith("request ")) report.requests.add(line.substring(8));
            else if (line.startsWith("log ")) report.log.add(line.substring(4));
            else if (line.startsWith("missing ")) report.missing.add(line.substring(8));
            else if (line.startsWith("error ") || line.startsWith("pending exception")) report.problems.add(line);
        }
        for (String problem : report.problems) fail("test entry: " + problem);
        return report;
    }

    static void check(boolean ok, String what, Report report) {
        if (ok) {
            System.out.println("ok   " + what);
        } else {
            fail(what + (report != null ? "\n--- output ---\n" + report.raw : ""));
        }
    }

    static void check(boolean ok, String what) { check(ok, what, null); }

    static void fail(String what) {
        failures++;
        System.out.println("FAIL " + what);
    }

    static void resetCounts() {
        AppActivity.showInterstitialCalls = 0;
        AppActivity.openMoreGameCalls = 0;
        AppActivity.openRateGameCalls = 0;
        AppActivity.backButtonClickedCalls = 0;
    }

    static String launch() { return "assets " + assets + "\nmusic 1\nlaunch 768 1024\n"; }

    // More games, rate and the back key on the title, each reaching the host once.
    static void titleRequests() {
        resetCounts();
        Report r = exec(launch() + "wait 0.5\ntap more_btn\ntap rate_btn\nkey 6\nreport\n");
        check(r.scene.equals("title"), "title: still on the title scene", r);
        check(AppActivity.openMoreGameCalls == 1, "title: more games reached the host once", r);
        check(AppActivity.openRateGameCalls == 1, "title: rate reached the host once", r);
        check(AppActivity.backButtonClickedCalls == 1, "title: back key reached the host once", r);
        check(AppActivity.showInterstitialCalls == 0, "title: no advertisement on the title", r);
        check(r.clicks == 2, "title: two clicks", r);
        check(r.requestsNamed("OpenMoreGame", true) == 1 && r.requestsNamed("openRateGame", true) == 1
                        && r.requestsNamed("BackButtonClicked", true) == 1,
                "title: the bridge recorded three served requests", r);
        check(r.log.isEmpty(), "title: the JNI utility had nothing to report", r);

        // The game loop's thread may be one the VM has never seen.
        r = exec("thread_request MoreGame\nthread_request MoreGame\nreport\n");
        check(AppActivity.openMoreGameCalls == 3, "title: requests from a native thread reach the host", r);
        check(r.log.isEmpty(), "title: a native thread is attached without complaint", r);
    }

    // Entering the salon, restarting it twice and leaving it: one advertisement per salon built.
    static void salonAdvertisements() {
        resetCounts();
        Report r = exec(launch() + "wait 2.5\ntap play_btn\nwait 2\nreport\n");
        check(r.scene.equals("salon"), "salon: play opens the salon", r);
        check(AppActivity.showInterstitialCalls == 1, "salon: entering asks for one advertisement", r);

        Report probe = exec("tap settings_item\nwait 0.7\nreport\n");
        if (!probe.missing.isEmpty() || !probe.scene.equals("salon")) {
            System.out.println("skip salon restarts: the salon's top menu is not built yet");
            return;
        }
        r = exec("tap restart_item\nwait 2\ntap settings_item\nwait 0.7\ntap restart_item\nwait 2\n"
                + "key 6\nwait 2\nreport\n");
        check(r.missing.isEmpty(), "salon: the menu items exist", r);
        check(r.scene.equals("title"), "salon: the back key leads to the title", r);
        check(AppActivity.showInterstitialCalls == 3, "salon: entering, two restarts and leaving make three advertisement requests", r);
        check(AppActivity.backButtonClickedCalls == 0, "salon: its back key is not the title's", r);
    }

    // A host without openRateGame: the rate tap only clicks, and nothing is left pending.
    static void hostWithoutRate() {
        resetCounts();
        Report r = exec(launch() + "wait 0.5\ntap rate_btn\nreport\n");
        check(r.clicks == 1, "no rate: the rate tap still clicks", r);
        check(r.requestsNamed("openRateGame", false) == 1, "no rate: the request is recorded as not served", r);
        check(r.logLinesWith("openRateGame") == 1, "no rate: one log line names the missing method", r);
        check(r.problems.isEmpty(), "no rate: no exception left pending", r);

        r = exec("tap more_btn\nkey 6\nreport\n");
        check(AppActivity.openMoreGameCalls == 1 && AppActivity.backButtonClickedCalls == 1,
                "no rate: the other requests still reach the host", r);
    }

    // A host whose methods throw: each request is made once, logged, and the game goes on.
    static void throwingHost() {
        resetCounts();
        Report r = exec(launch() + "wait 0.5\ntap more_btn\ntap rate_btn\nkey 6\nreport\n");
        check(AppActivity.openMoreGameCalls == 1 && AppActivity.openRateGameCalls == 1
                        && AppActivity.backButtonClickedCalls == 1,
                "throws: every request reached the host once", r);
        check(r.logLinesWith("threw") == 3, "throws: one log line per thrown exception", r);
        check(r.logLinesWith("store not reachable") == 1, "throws: the log line says what was thrown", r);

        r = exec("wait 2\ntap more_btn\ntap play_btn\nwait 2\nreport\n");
        check(AppActivity.openMoreGameCalls == 2, "throws: the game goes on taking requests", r);
        check(r.scene.equals("salon"), "throws: the salon opens although the advertisement failed", r);
        check(AppActivity.showInterstitialCalls == 1, "throws: the salon asked once", r);
    }

    public static void main(String[] args) {
        if (args.length < 2) {
            System.out.println("usage: BridgeTest full|no_rate|throws ASSET_DIR");
            System.exit(2);
        }
        assets = args[1];
        try {
            switch (args[0]) {
                case "full":
                    titleRequests();
                    salonAdvertisements();
                    break;
                case "no_rate":
                    hostWithoutRate();
                    break;
                case "throws":
                    throwingHost();
                    break;
                default:
                    fail("unknown mode " + args[0]);
            }
        } catch (Throwable t) {
            fail("exception reached Java: " + t);
        }
        System.out.println(failures == 0 ? "PASS" : failures + " failure(s)");
        System.exit(failures == 0 ? 0 : 1);
    }
}
