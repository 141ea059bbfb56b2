package org.marivelt.cpp;

// Test host of an older app version: it has no rating page, so openRateGame does not exist.
public class AppActivity {
    public static int showInterstitialCalls;
    public static int openMoreGameCalls;
    public static int openRateGameCalls;
    public static int backButtonClickedCalls;

    public static void showInterstitial() { showInterstitialCalls++; }
    public static void OpenMoreGame() { openMoreGameCalls++; }
    public static void BackButtonClicked() { backButtonClickedCalls++; }
}
