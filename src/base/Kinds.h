#pragma once
// The small codes stored in the tables, by name. The numbers are what the columns hold.

// Balance.Type and BalanceType.Type: an income adds its Money to the running balance, every other
// type subtracts it.
enum class EntryType { Income = 1, Expense = 2 };

constexpr int toInt(EntryType t) { return int(t); }
// A stored Type: 1 is an income, anything else counts as an expense.
constexpr EntryType entryTypeOf(int stored) { return stored == 1 ? EntryType::Income : EntryType::Expense; }

// CustomerInfo.CustomerKind and CustomerGroup.CustomerKind: suppliers are offered by the payables,
// customers by the receivables.
enum class CounterpartyKind { Supplier = 1, Customer = 2 };

constexpr int toInt(CounterpartyKind k) { return int(k); }

// BalanceCustomField.Type1 to Type5: a text field ("字符串型") or a number field ("数值型", summed in
// the journal's footer).
enum class CustomFieldType { Text = 1, Number = 2 };

constexpr int toInt(CustomFieldType t) { return int(t); }
// A stored type: 2 is a number field, anything else a text field.
constexpr CustomFieldType customFieldTypeOf(int stored) { return stored == 2 ? CustomFieldType::Number : CustomFieldType::Text; }
