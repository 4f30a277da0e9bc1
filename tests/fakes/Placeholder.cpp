namespace vexa::fakes {}
