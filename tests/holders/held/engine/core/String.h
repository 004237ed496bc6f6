#pragma once

// The string's own characters: let off.
string::~string() { delete[] m_data; }
