package org.marivelt.cpp;

// Test host whose every request fails after it has been counted.
public class AppActivity {
    public static int showInterstitialCalls;
    public static int openMoreGameCalls;
    public static int openRateGameCalls;
    public static int backButtonClickedCalls;

    public static void showInterstitial() {
        showInterstitialCalls++;
        throw new IllegalStateException("no advertisement loaded");
    }

    public static void OpenMoreGame() {
        openMoreGameCalls++;
        throw new RuntimeException("store not reachable");
    }

    public static void openRateGame() {
        openRateGameCalls++;
        throw new UnsupportedOperationException("rating disabled");
    }

    public static void BackButtonClicked() {
        backButtonClickedCalls++;
        throw new RuntimeException("activity finishing");
    }
}
