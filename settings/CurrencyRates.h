// The saved conversion rates of the currency table: one value per currency
// in the INI store, section "Options\Valut", keys "CR0" to "CR21". The
// callers (settings load and save, the rate request) hold lock #5, which
// guards the rates.
#pragma once

// Writes every row's RateToUsd ("%f"). Returns 1 when every value was
// written, 0 when any write failed.
int SaveCurrencyRates();

// Reads every row's rate except the US dollar's, which stays 1.0; a missing,
// unreadable, negative or non-finite value reads as 0 (not loaded).
void LoadCurrencyRates();
