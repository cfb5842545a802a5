#pragma once

#include <QString>

// The login password as the settings keep it: protected under the NOME setting
// in SETTING. Whoever holds the returned text wipes it (platform::WipeString)
// when done.

// The password stored under nome, or an empty text when there is none, when NOME
// changed since it was stored, or when the blob belongs to another user.
QString LoadPassword(const QString& nome);

// Replaces SETTING with one blob holding password under nome. False when it
// could not be protected or written; SETTING is then unchanged.
bool StorePassword(const QString& password, const QString& nome);
