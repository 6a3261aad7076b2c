/home/user/sigs/
// Mozilla User Preferences

user_pref("mail.identity.id1.fullName", "Ann Example");
user_pref("mail.server.server1.name", "ann@example.com");
