package org.marivelt.cpp;

// Test host: the four requests of the game's bridge, counted.
public class AppActivity {
    public static int showInterstitialCalls;
    public static int openMoreGameCalls;
    public static int openRateGameCalls;
    public static int backButtonClickedCalls;

    public static void showInterstitial() { showInterstitialCalls++; }
    public static void OpenMoreGame() { openMoreGameCalls++; }
    public static void openRateGame() { openRateGameCalls++; }
    public static void BackButtonClicked() { backButtonClickedCalls++; }
}
